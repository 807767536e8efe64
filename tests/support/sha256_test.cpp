/*
 * Checks sha256Hex against fixed hex digests for an empty and a two-byte input, and checks that
 * hashing "abc" in slices, one of them empty, gives the digest in the third assertion.
 */
#include "support/sha256.h"

#include <gtest/gtest.h>

using namespace velmo;

TEST(SHA256Test, KnownDigestsWhateverTheSlicing)
{
    EXPECT_EQ(sha256Hex(QByteArray()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex(QByteArray("[]")),
              "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945");

    SHA256 sliced;
    sliced.update("a", 1);
    sliced.update("", 0);
    sliced.update(QByteArray("bc"));
    EXPECT_EQ(sha256Hex(sliced.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
