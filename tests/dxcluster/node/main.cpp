// A loopback cluster node for trying the DX Cluster page by hand:
//   dx_cluster_test_node <transcript file> [port]
// Listens on 127.0.0.1 (port 0 picks a free one), prints the port and plays the transcript to every client.
#include "dxcluster/node/loopback_cluster_node.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: dx_cluster_test_node <transcript file> [port]\n";
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << argv[1] << "\n";
        return 1;
    }
    const auto steps =
        velmo::testing::LoopbackClusterNode::parseTranscript(QString::fromUtf8(file.readAll()));
    const quint16 wanted = argc > 2 ? static_cast<quint16>(QString(argv[2]).toUInt()) : 0;
    velmo::testing::LoopbackClusterNode node(steps, wanted);
    if (node.port() == 0) {
        QTextStream(stderr) << "cannot listen\n";
        return 1;
    }
    QTextStream(stdout) << node.port() << Qt::endl;
    return app.exec();
}
