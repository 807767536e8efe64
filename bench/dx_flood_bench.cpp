// A DX cluster flood over a real socket: a node on loopback (a thread of its own, not counted) sends the
// login prompt, then LINES spot lines as fast as the client takes them, each with a call of its own, and
// closes. The program's side runs as in the application: its main window on the DX Cluster page (or, with
// --no-page, the connection alone; with --away, on the Help page while the DX Cluster page is kept away), the
// socket read, the lines parsed and merged, the page redrawn (kept as data while away). Prints
// the CPU time of the window's thread (getrusage, RUSAGE_THREAD) per spot line, from the connect to the
// session's end, for ROUNDS sessions, and their median.
//   QT_QPA_PLATFORM=offscreen build/bench/dx_flood_bench [LINES] [ROUNDS] [--no-page | --away]
#include "app/ui/main_window.h"
#include "dxcluster/dx_cluster_connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace velmo;

namespace
{

double threadCPUSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool sendAll(int socket, const std::string& bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// One session on a listening socket: the prompt, the callsign line read, `lines` spots, then the close.
void serveOnce(int listener, int lines)
{
    const int client = ::accept(listener, nullptr, nullptr);
    if (client < 0)
        return;
    sendAll(client, "login: ");
    char c = 0;
    while (::recv(client, &c, 1, 0) == 1 && c != '\n') {
    }
    std::string batch;
    for (int i = 0; i < lines; ++i) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "DX de Q2XYZ:    14074.0  Q1F%-9d FT8 -12 dB                    1200Z\r\n", i);
        batch += line;
        if (batch.size() > 16'384 || i + 1 == lines) {
            if (!sendAll(client, batch))
                break;
            batch.clear();
        }
    }
    ::close(client);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int lines = 100'000;
    int rounds = 5;
    bool page = true;
    bool away = false;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-page") == 0)
            page = false;
        else if (std::strcmp(argv[i], "--away") == 0)
            away = true;
        else
            numbers.push_back(std::atoi(argv[i]));
    }
    if (!numbers.empty())
        lines = std::max(1, numbers[0]);
    if (numbers.size() > 1)
        rounds = std::max(1, numbers[1]);

    QApplication app(argc, argv);
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<DXClusterConnection> alone;
    DXClusterConnection* connection = nullptr;
    if (page) {
        window = std::make_unique<MainWindow>(defaults);
        window->show();
        window->showPage(AppPage::dx);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        if (away) {
            window->showPage(AppPage::help);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        }
        connection = &*window->model().dxConnection;
    } else {
        alone = std::make_unique<DXClusterConnection>();
        connection = alone.get();
    }

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::fprintf(stderr, "no loopback socket\n");
        return 1;
    }
    const quint16 port = ntohs(address.sin_port);

    std::vector<double> perLine;
    for (int round = 0; round < rounds; ++round) {
        std::thread node(serveOnce, listener, lines);
        bool began = false;
        bool ended = false;
        const QMetaObject::Connection watch =
            QObject::connect(connection, &DXClusterConnection::changed, [&] {
                began = began || connection->connected();
                ended = ended || (began && !connection->connected());
            });
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCPUSeconds();
        connection->connect(QStringLiteral("127.0.0.1"), port, QStringLiteral("Q9XYZ"));
        while (!ended && wall.elapsed() < 600'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double used = threadCPUSeconds() - cpu;
        QObject::disconnect(watch);
        node.join();
        if (!ended) {
            std::fprintf(stderr, "the session did not end: %s\n", qPrintable(connection->status()));
            return 1;
        }
        perLine.push_back(used * 1e6 / lines);
        std::printf(
            "round %d: %d lines, %.3f s CPU of the window's thread, %.3f s wall: %.2f us per line (%s)\n",
            round + 1, lines, used, wall.elapsed() / 1000.0, perLine.back(),
            qPrintable(connection->status()));
        connection->disconnect();
        connection->clearSpots();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }
    ::close(listener);
    std::sort(perLine.begin(), perLine.end());
    std::printf("median CPU per spot line (%s): %.2f us, load %s\n",
                !page  ? "connection alone"
                : away ? "window on Help, the DX Cluster page away"
                       : "window on the DX Cluster page",
                perLine[perLine.size() / 2], qPrintable(QString::fromLatin1([] {
                    QFile file(QStringLiteral("/proc/loadavg"));
                    return file.open(QIODevice::ReadOnly) ? file.readAll().left(14) : QByteArray();
                }())));
    return 0;
}
