/*
 * Builds the Help page as three cards stacked in one column: the release status, notes on this
 * preview with the selected model's CAT availability, and buttons to the distributor's documents.
 * All text is set once in the constructor except the availability sentence, which redraw rewrites
 * from the model id currently stored in the defaults. The helpers below append labels, headlines
 * and link buttons to a card's column in the order they are called, so the call order is the
 * reading order.
 */
#include "app/ui/help_page.h"

#include "app/ui/distributor_links.h"
#include "cat/cat_hardware_safety_policy.h"
#include "radio/radio_model.h"
#include "support/ui/page_frame.h"
#include "support/ui/style.h"
#include "support/ui/symbols.h"
#include "support/window_settings.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo
{

namespace
{

// Appends a wrapping label at the bottom of the column and returns it, so the caller can style it
// or keep it.
QLabel* line(QVBoxLayout* column, const QString& text)
{
    auto* label = wrappingLabel(text);
    column->addWidget(label);
    return label;
}

// A line styled as the card's headline; it goes wherever the call falls in the column's order.
QLabel* headline(QVBoxLayout* column, const QString& text)
{
    auto* label = line(column, text);
    Style::headline(label);
    return label;
}

// Adds a left-aligned button whose tooltip shows the full address.
QPushButton* linkButton(QVBoxLayout* column, const QString& text, const QUrl& url)
{
    auto* button = new QPushButton(symbolIcon("arrow.up.right.square"), text);
    button->setToolTip(url.toString());
    // The URL is captured by value and the connection's context is the button itself, so it ends
    // when the button is deleted.
    QObject::connect(button, &QPushButton::clicked, button, [url] { DistributorLinks::open(url); });
    column->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

} // namespace

// defaults_ is a reference, so the UserDefaults passed in must outlive this page.
HelpPage::HelpPage(const UserDefaults& defaults, QWidget* parent) : Page(parent), defaults_(defaults)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(16);

    auto* release = new QVBoxLayout;
    release->setSpacing(8);
    headline(release, "Release status");
    auto* preview = line(release, "Development preview");
    Style::title3(preview);
    Style::colored(preview, Style::orange());
    line(release,
         "Local FT8/FT4 WAV decoding and the waterfall are available. With the operator-reported X6100 "
         "on 14.074 MHz DIG, its connected USB audio input delivered validated FT8 messages in two live "
         "UTC cycles on this Mac. Other radio models and longer receive sessions still need testing.");
    line(release,
         "If the selected audio stream stops delivering buffers for over three seconds, live receive "
         "stops and asks you to check the USB connection before restarting. It does not reconnect to a "
         "radio automatically.");
    Style::secondary(line(release,
                          "X6100 CAT reads remain paused after a brief, unexplained TX-indicator event. "
                          "This app is ad-hoc signed and has not been notarized for public distribution."));
    page->addWidget(card(release));

    auto* about = new QVBoxLayout;
    about->setSpacing(8);
    headline(about, "About this preview");
    line(about,
         "Velmo Varovoz is an independent macOS project inspired by the structure of Durval Varovoz. "
         "Identify radio sends only an ID query; Read radio status also reads frequency, mode and optional "
         "T/RX and raw meter values after a profile match.");
    // Added with empty text; redraw fills it with availabilitySentence for the selected model, and
    // the object name lets it be found by name.
    availability_ = line(about, QString());
    availability_->setObjectName("availabilitySentence");
    line(about,
         "CAT Connection keeps up to 20 recent attempts in this window. Open an attempt to inspect, copy or "
         "explicitly save its diagnostic report.");
    Style::secondary(line(about,
                          "No CI-V tuning, PTT or firmware commands are implemented. Check CAT cable wiring "
                          "before opening a serial port because DTR/RTS lines can affect some PTT "
                          "interfaces."));
    page->addWidget(card(about));

    auto* sources = new QVBoxLayout;
    sources->setSpacing(8);
    headline(sources, "Sources");
    linkButton(sources, "Velmo downloads and manuals", DistributorLinks::downloads())
        ->setObjectName("downloadsButton");
    linkButton(sources, "Velmo CI-V reference", DistributorLinks::civReference())
        ->setObjectName("civReferenceButton");
    page->addWidget(card(sources));

    // Runs only after every label exists, availability_ included.
    refresh();
}

// Reads the selected model from the defaults on every redraw, so a model chosen elsewhere shows
// here the next time the page redraws.
void HelpPage::redraw()
{
    availability_->setText(availabilitySentence(WindowSettings::selectedRadioModel(defaults_)));
}

QString HelpPage::availabilitySentence(const QString& storedModelID)
{
    // The catalogue names the model (falling back to the G90), while the availability is asked for the
    // stored id itself, so an unknown id reads as having no profile.
    const CATReadAvailability availability = CATHardwareSafetyPolicy::availability(storedModelID);
    // title and explanation both take the same availability value, so the heading and the
    // explanation cannot disagree.
    return RadioModel::named(storedModelID).id + " CAT availability: " + title(availability) + ". " +
           explanation(availability);
}

} // namespace velmo
