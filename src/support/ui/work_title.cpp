/*
 * Shows a button's working title only after the work has run for delay, through a single-shot
 * timer, while the idle title returns at once.
 */
#include "support/ui/work_title.h"

#include <QAbstractButton>

namespace velmo
{

WorkTitle::WorkTitle(QAbstractButton* button, QString idle, QString working)
    : QObject(button), button_(button), idle_(std::move(idle)), working_(std::move(working))
{
    due_.setSingleShot(true);
    due_.setInterval(delay);
    connect(&due_, &QTimer::timeout, this, [this] { show(working_); });
    show(idle_);
}

void WorkTitle::setWorking(bool working)
{
    if (!working) {
        due_.stop();
        show(idle_);
    } else if (!due_.isActive() && button_->text() != working_) {
        due_.start();
    }
}

void WorkTitle::show(const QString& title)
{
    if (button_->text() != title)
        button_->setText(title);
}

} // namespace velmo
