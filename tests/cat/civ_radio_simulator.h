#pragma once

#include "cat/civ_frame.h"

#include <QString>
#include <atomic>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace velmo
{

// A CI-V radio on one end of a socat pty pair. The controller side (portPath) is what the probe opens;
// the simulator answers on the other end from its own thread, echoing every controller frame as a real
// CI-V bus does.
class CIVRadioSimulator
{
  public:
    enum class Reply {
        answer,            // the radio's normal reply
        refuse,            // FE FE E0 <radio> FA FD
        silent,            // nothing at all
        garbageThenAnswer, // stray bytes and a cut-off frame, then the reply
        split,             // the reply one byte per write
        fromOtherAddress,  // the reply with another source address
        closePort,         // the link goes away mid-exchange
    };

    struct Radio {
        std::uint8_t address = 0x88;
        std::uint16_t radioID = 0x0090;
        bool echo = true;
        std::int64_t frequencyHz = 14'074'000;
        std::uint8_t mode = 0x01;
        std::uint8_t trxStatus = 0x00;
        int sMeter = 120;
        int voltage = 138;
        std::uint8_t otherAddress = 0x94;
    };

    static Radio g90() { return {}; }
    static Radio g106()
    {
        Radio radio;
        radio.radioID = 0x0106;
        return radio;
    }
    static Radio x6100()
    {
        Radio radio;
        radio.address = 0xA4;
        radio.radioID = 0x6100;
        return radio;
    }

    explicit CIVRadioSimulator(Radio radio = g90());
    ~CIVRadioSimulator();
    CIVRadioSimulator(const CIVRadioSimulator&) = delete;
    CIVRadioSimulator& operator=(const CIVRadioSimulator&) = delete;

    // Starts socat and the answering thread; false (with errorString) when the pair cannot be made.
    bool start();
    void stop();
    QString errorString() const { return error_; }

    // The resolved "/dev/pts/N" of the controller side.
    QString portPath() const { return portPath_; }

    // How to answer queries whose command and payload begin with `query` (the longest match wins).
    void setReply(const CIVBytes& query, Reply reply);
    // Raw bytes written (after the echo) in place of the reply to such queries.
    void setRawReply(const CIVBytes& query, const CIVBytes& bytes);
    // Every frame the controller sent, in order.
    std::vector<CIVFrame> receivedQueries() const;

  private:
    struct Rule {
        Reply reply = Reply::answer;
        std::optional<CIVBytes> raw;
    };

    void serve();
    void handle(const CIVFrame& query);
    Rule ruleFor(const CIVFrame& query) const;
    void setRule(const CIVBytes& query, Rule rule);
    CIVBytes normalReply(const CIVFrame& query, std::uint8_t source) const;
    void writeBytes(const CIVBytes& bytes);
    void killLink();

    Radio radio_;
    QString error_;
    QString directory_;
    QString portPath_;
    pid_t socat_ = -1;
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    // One rule per query prefix, a later one for the same prefix replacing it. A list, not a map: GCC 12
    // misreads the byte comparison of a map's vector keys in an optimised build (-Wstringop-overread).
    std::vector<std::pair<CIVBytes, Rule>> rules_;
    std::vector<CIVFrame> received_;
    CIVBytes pending_;
};

} // namespace velmo
