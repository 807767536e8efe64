/*
 * Tests FT8CallHashContext. hash12 is compared with the hashes carried in the vectors' payloads.
 * annotate is fed small batches of freshly encoded messages to check which full calls it collects
 * and how it matches them to hashed calls. encode builds a valid codeword from a 77-bit payload
 * using the CRC14 and the LDPC generator rows, and candidate wraps it in the fields annotate
 * reads, so each case controls exactly what the batch holds.
 */
#include "ft8/codec/ft8_call_hash.h"
#include "ft8/codec/ft8_crc14.h"
#include "ft8/codec/ft8_ldpc_parity.h"
#include "ft8/codec/ldpc_decoder.h"
#include "ft8/codec/payload_builder.h"
#include "ft8/support/vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace velmo
{
namespace
{

using test::bits;

// The fields of a batch's validated candidate that the hints read, and an id to follow the order.
struct Candidate {
    int id;
    FT8LDPCDecodeResult decode;
    FT8MessageUnpackResult message;
    FT8HashMatch hashMatch;
};

// A valid codeword for a payload: CRC and parity bits added.
std::string encode(const std::string& payload)
{
    // 77 payload bits plus the 14-bit CRC give 91 information bits. Each generator row then adds
    // one parity bit: the XOR of the information bits where the row holds a 1.
    std::string information = payload + bits(*FT8CRC14::calculate(payload), 14);
    std::string codeword = information;
    for (const auto& row : FT8LDPCParity::generatorRows()) {
        int sum = 0;
        for (size_t j = 0; j < information.size(); ++j)
            sum ^= row[j] == '1' && information[j] == '1';
        codeword.push_back(sum ? '1' : '0');
    }
    return codeword;
}

Candidate candidate(int id, const std::string& payload)
{
    const std::string codeword = encode(payload);
    // The hint starts as collision, so a case that expects none shows that annotate actually set
    // it.
    return {id,
            {FT8LDPCDecodeStatus::validated, 0, 0, 0, codeword},
            *FT8MessageUnpacker::unpack(codeword),
            FT8HashMatch::collision()};
}

std::string standard(const std::string& call1, const std::string& call2, bool suffix2 = false)
{
    // Fixed values fill the fields the hints do not read. Only the two calls and the second call's
    // suffix flag vary.
    return test::standardPayload(test::standardCallValue(call1), test::standardCallValue(call2), 32403, false,
                                 1, false, suffix2);
}

std::string hashedPartner(const std::string& hashedCall)
{
    // The hashed field holds hash12 of the given call, with PJ4/K1ABC as the full call beside it.
    return test::nonstandardPayload(*FT8CallHashContext::hash12(hashedCall),
                                    test::nonstandardCallValue("PJ4/K1ABC"), false, 1, false);
}

const std::string cqNonstandard =
    test::nonstandardPayload(0, test::nonstandardCallValue("PJ4/K1ABC"), false, 0, true);

TEST(FT8CallHashTest, HashesOfTheVectorsHashedCalls)
{
    int checked = 0;
    for (const auto& v : test::ft8TestVectors()) {
        // Types this system reads; the others place their hashes elsewhere.
        if (v.mode != "FT8" || (v.type != "1" && v.type != "2" && v.type != "3" && v.type != "4"))
            continue;
        const std::size_t open = v.normalised.find('<');
        const std::size_t close = open == std::string::npos ? open : v.normalised.find('>', open);
        std::string call;
        if (close != std::string::npos)
            call = v.normalised.substr(open + 1, close - open - 1); // the first bracketed call
        else if (v.type == "4" && v.normalised.rfind("CQ ", 0) == 0)
            call = v.normalised.substr(3); // a CQ carries the hash of its own call
        else
            continue;
        SCOPED_TRACE(v.message);
        const auto hash = FT8CallHashContext::hash12(call);
        ASSERT_TRUE(hash);
        const auto field = [&](int first, int count) {
            return std::stoull(v.bits77.substr(first, count), nullptr, 2);
        };
        // Type 4 carries a single 12-bit hash at the start. The other types carry two 28-bit call
        // fields, at bits 1 and 29 for type 3 and at bits 0 and 29 otherwise.
        std::vector<unsigned long long> sent;
        if (v.type == "4")
            sent = {field(0, 12)};
        else if (v.type == "3")
            sent = {field(1, 28), field(29, 28)};
        else
            sent = {field(0, 28), field(29, 28)};
        if (v.type != "4")
            for (auto& value : sent) // a 22-bit hash in a call field; its top 12 bits are the 12-bit hash
                value = (value >= 2063592 && value < 6257896) ? (value - 2063592) >> 10 : 1u << 20;
        EXPECT_NE(std::find(sent.begin(), sent.end(), static_cast<unsigned long long>(*hash)), sent.end())
            << call;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(FT8CallHashTest, HashRefusesWhatItCannotRead)
{
    // Empty text, 12 characters, lowercase letters and '-' are refused. 11 characters is accepted.
    EXPECT_FALSE(FT8CallHashContext::hash12(""));
    EXPECT_FALSE(FT8CallHashContext::hash12("ABCDEFGHIJKL"));
    EXPECT_FALSE(FT8CallHashContext::hash12("k1abc"));
    EXPECT_FALSE(FT8CallHashContext::hash12("K1ABC-"));
    EXPECT_TRUE(FT8CallHashContext::hash12("ABCDEFGHIJK"));
    // A suffix changes the hash, while two unrelated calls can share one.
    EXPECT_NE(FT8CallHashContext::hash12("W9XYZ"), FT8CallHashContext::hash12("W9XYZ/R"));
    EXPECT_EQ(FT8CallHashContext::hash12("W9XYZ"), FT8CallHashContext::hash12("K1MPD")); // a known collision
}

TEST(FT8CallHashTest, AnnotateRelatesHashesToCallsOfTheSameBatch)
{
    const struct {
        const char* name;
        std::vector<std::string> payloads;
        std::vector<FT8HashMatch> hints;
    } cases[] = {
        {"alone", {hashedPartner("W9XYZ")}, {FT8HashMatch::none()}},
        {"call in a standard message",
         {standard("K1ABC", "W9XYZ"), hashedPartner("W9XYZ")},
         {FT8HashMatch::none(), FT8HashMatch::possible("W9XYZ")}},
        {"same call twice",
         {hashedPartner("W9XYZ"), standard("K1ABC", "W9XYZ"), standard("G4ABC", "W9XYZ")},
         {FT8HashMatch::possible("W9XYZ"), FT8HashMatch::none(), FT8HashMatch::none()}},
        {"two calls of one hash",
         {standard("K1ABC", "W9XYZ"), standard("K1ABC", "K1MPD"), hashedPartner("W9XYZ")},
         {FT8HashMatch::none(), FT8HashMatch::none(), FT8HashMatch::collision()}},
        {"suffix is part of the call",
         {standard("K1ABC", "W9XYZ", true), hashedPartner("W9XYZ"), hashedPartner("W9XYZ/R")},
         {FT8HashMatch::none(), FT8HashMatch::none(), FT8HashMatch::possible("W9XYZ/R")}},
        {"nonstandard CQ is collected but gets no hint",
         {cqNonstandard, hashedPartner("PJ4/K1ABC")},
         {FT8HashMatch::none(), FT8HashMatch::possible("PJ4/K1ABC")}},
        {"calls of RTTY, free text and CQ tokens are not collected",
         {test::rttyPayload(false, test::standardCallValue("K1ABC"), test::standardCallValue("W9XYZ"), false,
                            0, 1),
          test::typeZeroPayload(test::freeTextBits("W9XYZ"), 0),
          test::standardPayload(2, test::standardCallValue("K1ABC"), 0), hashedPartner("W9XYZ")},
         {FT8HashMatch::none(), FT8HashMatch::none(), FT8HashMatch::none(), FT8HashMatch::none()}},
        {"unsupported fields are not collected",
         {test::standardPayload(2063592, test::standardCallValue("W9XYZ"), 0), hashedPartner("W9XYZ")},
         {FT8HashMatch::none(), FT8HashMatch::none()}},
    };
    // W9XYZ and K1MPD share a hash, so the hashed message gets collision rather than either call.
    // A standard message with the suffix flag contributes W9XYZ/R, not W9XYZ. 2063592 is the
    // lowest value the test above reads as a 22-bit hash, so that message unpacks with unsupported
    // fields and its W9XYZ is not collected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Candidate> batch;
        for (const auto& payload : c.payloads)
            batch.push_back(candidate(static_cast<int>(batch.size()), payload));
        const auto annotated = FT8CallHashContext::annotate(batch);
        ASSERT_EQ(annotated.size(), batch.size());
        for (size_t i = 0; i < batch.size(); ++i) {
            EXPECT_EQ(annotated[i].id, batch[i].id);
            EXPECT_EQ(annotated[i].message, batch[i].message); // the text keeps "<...>"
            EXPECT_EQ(annotated[i].hashMatch, c.hints[i]) << i;
        }
    }
    // An empty batch gives an empty result.
    EXPECT_TRUE(FT8CallHashContext::annotate(std::vector<Candidate>{}).empty());
}

TEST(FT8CallHashTest, CandidatesWhoseCodewordIsNotValidAreLeftOut)
{
    std::vector<Candidate> batch = {candidate(0, standard("K1ABC", "W9XYZ")),
                                    candidate(1, hashedPartner("W9XYZ"))};
    // This is the baseline: with both codewords valid the hint is found, so any none below comes
    // from the single change alone.
    ASSERT_EQ(FT8CallHashContext::annotate(batch)[1].hashMatch, FT8HashMatch::possible("W9XYZ"));

    auto undecoded = batch;
    undecoded[0].decode.status = FT8LDPCDecodeStatus::noCandidate;
    auto broken = batch;
    // Bit 100 is a parity bit. Flipping it leaves the payload intact but breaks the codeword,
    // which is still enough to drop the candidate's call.
    broken[0].decode.validatedCodeword->replace(
        100, 1, 1, (*broken[0].decode.validatedCodeword)[100] == '0' ? '1' : '0');
    auto missing = batch;
    missing[0].decode.validatedCodeword.reset();
    for (const auto& variant : {undecoded, broken, missing})
        EXPECT_EQ(FT8CallHashContext::annotate(variant)[1].hashMatch, FT8HashMatch::none());

    auto hashUndecoded = batch;
    hashUndecoded[1].decode.status = FT8LDPCDecodeStatus::noCandidate;
    // A hashed message whose own decode is not validated gets no hint either.
    EXPECT_EQ(FT8CallHashContext::annotate(hashUndecoded)[1].hashMatch, FT8HashMatch::none());
}

TEST(FT8CallHashTest, MatchesCompareByKindAndCall)
{
    EXPECT_EQ(FT8HashMatch::possible("K1ABC"), FT8HashMatch::possible("K1ABC"));
    EXPECT_NE(FT8HashMatch::possible("K1ABC"), FT8HashMatch::possible("K1ABC/R"));
    EXPECT_NE(FT8HashMatch::possible("K1ABC"), FT8HashMatch::collision());
    // A default-constructed FT8HashMatch equals none.
    EXPECT_EQ(FT8HashMatch::none(), FT8HashMatch{});
}

} // namespace
} // namespace velmo
