/*
 * Names the bus service after the desktop id. A first window exports a TWindowService and claims
 * that name without queueing. A later start finds the name and makes a blocking AddFiles call,
 * with a timeout, to hand over its files.
 */
#include "SingleInstance.h"
#include "QtText.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include "MainWindow.h"
#include "ProgramLocations.h"

namespace {

// A running window answers at once; a hung one must not keep a second start waiting.
constexpr int CallTimeoutMs = 5000;

} // namespace

QString WindowServiceName()
{
    return QStringOf(DesktopApplicationId());
}

// The service is parented to the window, so it is deleted with it.
TWindowService::TWindowService(TMainWindow &Window) : QObject(&Window), Window(Window) {}

void TWindowService::AddFiles(const QStringList &Files)
{
    Window.OpenStartupFiles(Files);
    // A minimized window is restored before raise and activateWindow, so it actually comes to the
    // front.
    if (Window.isMinimized())
        Window.showNormal();
    Window.raise();
    Window.activateWindow();
}

bool OfferWindowOnBus(TMainWindow &Window, QDBusConnection Bus)
{
    if (!Bus.isConnected())
        return false;
    auto *service = new TWindowService(Window);
    // The object is exported before the name is claimed, so a caller that finds the name also
    // finds the object.
    if (!Bus.registerObject(WindowObjectPath, service, QDBusConnection::ExportAllSlots))
        return false;
    // Not queued behind an owner: a name taken by a window that runs already stays its.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> owned = Bus.interface()->registerService(
        WindowServiceName(), QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // An invalid reply or any result other than ServiceRegistered (such as ExistsAlready) counts
    // as not owned.
    return owned.isValid() && owned.value() == QDBusConnectionInterface::ServiceRegistered;
}

bool HandFilesToRunningWindow(QDBusConnection Bus, const QStringList &Files)
{
    if (!Bus.isConnected() || !Bus.interface()->isServiceRegistered(WindowServiceName()))
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(WindowServiceName(), WindowObjectPath, WindowInterface, "AddFiles");
    call << Files;
    // This waits at most 5000 ms; a timeout or error reply has another type and gives false.
    const QDBusMessage reply = Bus.call(call, QDBus::Block, CallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}
