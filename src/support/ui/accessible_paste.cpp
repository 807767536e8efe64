#include "support/ui/accessible_paste.h"

#include "support/ui/bounded_field.h"
#include "support/ui/bounded_text_edit.h"
#include "support/ui/clipboard_text.h"
#include "support/ui/input_time.h"
#include "support/ui/while_window_answers.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace velmo
{

namespace
{

// Qt's connection to the accessibility bus, and the path under which its bridge serves every object
// (".../accessible/<id>", the id QAccessible gives the object's interface).
const QString busName = QStringLiteral("a11y");
const QString objectsPath = QStringLiteral("/org/a11y/atspi/accessible");

// The clipboard's text put at `offset` of `field` as the bridge would (the field's interface judges it as
// any insert), once it is read; nothing pasted is said on the field. One paste at a time: asked for while
// another read of the clipboard waited, it joins that one. `answer` is told whether text went in.
void pasteAt(const QPointer<QWidget>& field, int offset, qint64 askedAt,
             const std::function<void(bool)>& answer)
{
    if (!field) {
        answer(false);
        return;
    }
    if (windowWaits()) {
        QTimer::singleShot(50, QCoreApplication::instance(),
                           [field, offset, askedAt, answer] { pasteAt(field, offset, askedAt, answer); });
        return;
    }
    bool pasted = false;
    pasteInto(
        field, QClipboard::Clipboard,
        [&](const ClipboardOffer& offer) {
            if (!tellWhyNothingCame(field, offer))
                pasted = insertAccessibly(field, offset, offer.text);
        },
        askedAt);
    answer(pasted);
}

// The editable widget a call on `path` is for; none for any other object.
QWidget* editableAt(const QString& path)
{
    if (!path.startsWith(objectsPath + u'/'))
        return nullptr;
    bool number = false;
    const QAccessible::Id id = path.mid(objectsPath.size() + 1).toUInt(&number);
    QAccessibleInterface* face = number ? QAccessible::accessibleInterface(id) : nullptr;
    if (face == nullptr || !face->isValid() || face->editableTextInterface() == nullptr ||
        face->state().readOnly)
        return nullptr;
    return qobject_cast<QWidget*>(face->object());
}

class PasteAside final : public QDBusVirtualObject
{
  public:
    explicit PasteAside(QDBusVirtualObject* qt) : QDBusVirtualObject(QCoreApplication::instance()), qt_(qt) {}

    QString introspect(const QString& path) const override { return qt_ ? qt_->introspect(path) : QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() == QDBusMessage::MethodCallMessage &&
            message.interface() == QLatin1String("org.a11y.atspi.EditableText") &&
            message.member() == QLatin1String("PasteText") && message.arguments().size() == 1) {
            if (QWidget* field = editableAt(message.path())) {
                // Answered once the paste is over, with whether text went in; the paste comes on the next
                // turn, out of the bus's delivery, and the window answers meanwhile.
                message.setDelayedReply(true);
                const int offset = message.arguments().constFirst().toInt();
                const qint64 askedAt = InputTime::now();
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [field = QPointer(field), offset, askedAt, message, connection] {
                        pasteAt(field, offset, askedAt, [message, connection](bool pasted) {
                            connection.send(message.createReply(pasted));
                        });
                    },
                    Qt::QueuedConnection);
                return true;
            }
        }
        return qt_ && qt_->handleMessage(message, connection);
    }

  private:
    QPointer<QDBusVirtualObject> qt_;
};

// Once the bridge has put its objects on the bus: the stand-in in its place.
void standAside()
{
    QDBusConnection bus(busName);
    if (!bus.isConnected())
        return;
    auto* qt = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(objectsPath));
    if (qt == nullptr || dynamic_cast<PasteAside*>(qt) != nullptr)
        return;
    bus.unregisterObject(objectsPath);
    auto* aside = new PasteAside(qt);
    if (!bus.registerVirtualObject(objectsPath, aside, QDBusConnection::SubPath)) {
        bus.registerVirtualObject(objectsPath, qt, QDBusConnection::SubPath);
        delete aside;
    }
}

} // namespace

bool insertAccessibly(QWidget* field, int offset, const QString& text)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
    if (face == nullptr || face->editableTextInterface() == nullptr || face->textInterface() == nullptr)
        return false;
    // An insert replaces nothing: text went in exactly when the field grew.
    const int before = face->textInterface()->characterCount();
    face->editableTextInterface()->insertText(offset, text);
    return face->textInterface()->characterCount() > before;
}

void readAccessiblePastesAside(bool active)
{
    // The bridge turns accessibility on, then puts its objects on the bus: the stand-in goes in on the next
    // turn.
    if (active)
        QTimer::singleShot(0, QCoreApplication::instance(), &standAside);
}

} // namespace velmo
