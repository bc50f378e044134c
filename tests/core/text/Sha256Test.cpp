/*
 * Checks sha256Hex against fixed digests. Each row hashes its bytes and compares the hex text.
 * SCOPED_TRACE names a failing row by its byte count, since some inputs are too long or
 * unprintable to print.
 */
#include "core/text/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace brimlet {
namespace {

TEST(Sha256Test, GivesTheStandardsDigests)
{
    // The examples of FIPS 180-4, and lengths on either side of where the padding needs a second
    // block.
    const struct {
        // Held as std::string so a row can carry a NUL and bytes at or above 0x80, which a C
        // string would cut short.
        std::string bytes;
        const char *digest;
    } rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopq"
         "rlmnopqrsmnopqrstnopqrstu",
            "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string("\0\xff\x80", 3),
            "f742b965f156c10374bc23aea96e3a8aff8facd6fc079defeaa30219ad86f211"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.bytes.size());
        // The million-byte row spans many blocks. The last row is built with an explicit length of
        // 3, so its leading NUL must not end the hashed input.
        EXPECT_EQ(sha256Hex(row.bytes), row.digest);
    }
}

} // namespace
} // namespace brimlet
