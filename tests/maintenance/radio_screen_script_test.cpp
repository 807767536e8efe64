// The screen-stream script on its own, run here as the radio would run it ("python3 -u -" fed the
// program text), with a test client on the video port.
#include "radio_screen_fixture.h"

#include "common/wait_until.h"
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpSocket>

using namespace velmo;
using namespace velmo::testing;

namespace
{

class RadioScreenScriptTest : public ::testing::Test
{
  protected:
    // `readOneLine`: the script's output goes through a reader that leaves after the first line, as
    // ssh's end closes it.
    void start(bool readOneLine = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(framebufferVariable, folder.display());
        script.setProcessEnvironment(environment);
        script.setWorkingDirectory(folder.dir.path());
        if (readOneLine)
            script.start("sh", {"-c", "python3 -u - | head -n 1"});
        else
            script.start("python3", {"-u", "-"});
        script.write(RadioScreenProtocol::programText(
            QString::fromUtf8(readAll(RadioScreenStream::bundledScriptPath())), "127.0.0.1", key.toHex()));
        script.closeWriteChannel();
        if (test::waitUntil([&] { return script.canReadLine(); }))
            port = RadioScreenProtocol::announcedPort(script.readLine().chopped(1)).value_or(0);
    }
    ~RadioScreenScriptTest() override
    {
        script.kill();
        script.waitForFinished(30000);
    }

    bool connectClient(QTcpSocket& client, const QString& host = "127.0.0.1")
    {
        client.connectToHost(host, port);
        return client.waitForConnected(30000);
    }
    bool scriptEnds() { return script.state() == QProcess::NotRunning || script.waitForFinished(20000); }

    RadioScreenTestFolder folder;
    const QByteArray key =
        QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    QProcess script;
    quint16 port = 0;
};

TEST_F(RadioScreenScriptTest, AnswersEachRequestWithOneFrameOfTheDisplay)
{
    start();
    ASSERT_GT(port, 0) << script.readAllStandardError().toStdString();
    // Bound to the given address only, and to one client.
    QTcpSocket elsewhere;
    EXPECT_FALSE(connectClient(elsewhere, "127.0.0.2"));
    QTcpSocket client;
    ASSERT_TRUE(connectClient(client));
    client.write(key);
    for (uint32_t sequence = 0; sequence < 3; ++sequence) {
        client.write("F");
        ASSERT_TRUE(
            test::waitUntil([&] { return client.bytesAvailable() >= RadioScreenProtocol::headerBytes; }));
        std::array<uint8_t, RadioScreenProtocol::headerBytes> raw{};
        client.read(reinterpret_cast<char*>(raw.data()), raw.size());
        const RadioScreenProtocol::FrameHeader header = RadioScreenProtocol::parseHeader(raw);
        ASSERT_EQ(RadioScreenProtocol::checkHeader(header), std::nullopt);
        EXPECT_EQ(header.sequence, sequence);
        ASSERT_TRUE(test::waitUntil([&] { return client.bytesAvailable() >= header.payloadLength; }));
        const QImage image = QImage::fromData(client.read(header.payloadLength), "PNG");
        ASSERT_EQ(image.size(), QSize(480, 800));
        EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::red));
        EXPECT_EQ(QColor(image.pixel(100, 5)), QColor(Qt::black));
        // Exactly one frame per request.
        QTest::qWait(50);
        EXPECT_EQ(client.bytesAvailable(), 0);
    }
    QTcpSocket second;
    EXPECT_FALSE(connectClient(second)); // the port closed once the first client was in
    // It ends when its client goes.
    client.close();
    EXPECT_TRUE(scriptEnds());
}

TEST_F(RadioScreenScriptTest, SendsNothingForAWrongKey)
{
    start();
    ASSERT_GT(port, 0);
    QTcpSocket client;
    ASSERT_TRUE(connectClient(client));
    QByteArray wrong = key;
    wrong[31] = char(wrong[31] ^ 1);
    client.write(wrong + "FFF");
    EXPECT_TRUE(test::waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(client.readAll(), QByteArray());
    EXPECT_TRUE(scriptEnds());
    EXPECT_EQ(script.readAllStandardError(), "The live-view key did not match.\n");
}

TEST_F(RadioScreenScriptTest, EndsWhenItsSSHSessionGoes)
{
    start(true);
    ASSERT_GT(port, 0);
    // The reader of its output has gone while it waits for its client: the script ends and its port
    // closes.
    EXPECT_TRUE(scriptEnds());
    QTcpSocket client;
    EXPECT_FALSE(connectClient(client));
}

TEST_F(RadioScreenScriptTest, LargePicturesStillFitOneFrame)
{
    // Noise in every channel is the hardest picture to compress.
    QByteArray noise(480 * 800 * 4, Qt::Uninitialized);
    uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 23);
    }
    ASSERT_TRUE(writeAll(folder.display(), noise));
    start();
    ASSERT_GT(port, 0);
    QTcpSocket client;
    ASSERT_TRUE(connectClient(client));
    client.write(key + "F");
    ASSERT_TRUE(test::waitUntil([&] { return client.bytesAvailable() >= RadioScreenProtocol::headerBytes; }));
    std::array<uint8_t, RadioScreenProtocol::headerBytes> raw{};
    client.read(reinterpret_cast<char*>(raw.data()), raw.size());
    const RadioScreenProtocol::FrameHeader header = RadioScreenProtocol::parseHeader(raw);
    EXPECT_EQ(RadioScreenProtocol::checkHeader(header), std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return client.bytesAvailable() >= header.payloadLength; }));
    EXPECT_EQ(QImage::fromData(client.read(header.payloadLength), "PNG").size(), QSize(480, 800));
}

} // namespace
