// Time per call of the CRC-14 and parity checks, which the LDPC decoder runs on every iteration.
#include "ft8/codec/ft8_crc14.h"
#include "ft8/codec/ft8_ldpc_parity.h"

#include <chrono>
#include <cstdio>
#include <string>

using namespace velmo;

// Runs `check` `calls` times on the same codeword and returns the mean nanoseconds per call; the
// passes are summed so every result is used, and each call is expected to pass, so a shortfall is
// printed while the timing is still returned.
template <class Check> double nanosecondsPerCall(const std::string& codeword, Check check, int calls)
{
    int passed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        passed += check(codeword);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (passed != calls)
        std::printf("unexpected failures: %d of %d\n", calls - passed, calls);
    return std::chrono::duration<double, std::nano>(elapsed).count() / calls;
}

int main()
{
    // One codeword of 174 characters serves both checks, so their two times compare like for like.
    const std::string codeword(174, '0');
    constexpr int calls = 1'000'000;
    // Each lambda turns a check's result into a pass count of 0 or 1 by comparing its status with
    // passed.
    const double crc = nanosecondsPerCall(
        codeword, [](const std::string& c) { return FT8CRC14::check(c)->status == FT8CRCStatus::passed; },
        calls);
    const double parity = nanosecondsPerCall(
        codeword,
        [](const std::string& c) { return FT8LDPCParity::check(c)->status == FT8ParityStatus::passed; },
        calls);
    std::printf("FT8CRC14::check      %8.1f ns per call\n", crc);
    std::printf("FT8LDPCParity::check %8.1f ns per call\n", parity);
    return 0;
}
