// Keys and signatures in minisign's formats: round trips, the outcomes of a check, and
// damaged or wrong-kind files refused with a message instead of a crash.

#include "signing/minisign_keys.h"
#include "signing/minisign_signature.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace kvr::signing {
namespace {

// Cheap derivation for tests of the format; the command line always writes minisign's.
constexpr KdfLimits kQuickLimits{crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_MIN,
                                 crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_MIN};

Bytes Message(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Replaces only the first occurrence. When the text is absent, it records a test failure naming
// the missing piece instead of silently leaving the input unchanged.
std::string Replace(std::string text, std::string_view what, std::string_view with) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return text.replace(at, what.size(), with);
}

TEST(MinisignKeys, ProtectedKeyOpensOnlyWithItsPassphrase) {
    const SecretKey key = GenerateKey();
    auto text = FormatSecretKey(key, std::string_view("correct horse"), kQuickLimits);
    ASSERT_TRUE(text) << text.error().message;
    // The passphrase must not show up anywhere in the formatted key text.
    EXPECT_EQ(text->find("correct horse"), std::string::npos);
    auto file = ParseSecretKeyFile(*text, "k.key");
    ASSERT_TRUE(file) << file.error().message;
    EXPECT_TRUE(file->protectedByPassphrase);

    auto opened = UnlockSecretKey(*file, "correct horse");
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_EQ(opened->id, key.id);
    EXPECT_EQ(opened->key, key.key);

    // A passphrase one character short must fail with InvalidArgument, and the message must start
    // with the file name given to the parser.
    auto wrong = UnlockSecretKey(*file, "correct hors");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().code, ErrorCode::InvalidArgument);
    EXPECT_EQ(wrong.error().message, "k.key: wrong passphrase for this key");
}

TEST(MinisignKeys, UnprotectedKeyAndPublicKeyRoundTrip) {
    const SecretKey key = GenerateKey();
    auto text = FormatSecretKey(key, std::nullopt);
    ASSERT_TRUE(text);
    auto file = ParseSecretKeyFile(*text, "k.key");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->protectedByPassphrase);
    auto opened = UnlockSecretKey(*file, "ignored");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->key, key.key);

    const std::string pub = FormatPublicKey(key.Public());
    EXPECT_EQ(pub.substr(0, pub.find('\n')),
              "untrusted comment: minisign public key " + KeyIdText(key.id));
    auto parsed = ParsePublicKey(pub, "k.pub");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->id, key.id);
    EXPECT_EQ(parsed->key, key.Public().key);
}

TEST(MinisignKeys, KeyIdPrintsAsMinisignDoes) {
    const KeyId id{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    EXPECT_EQ(KeyIdText(id), "EFCDAB8967452301"); // little-endian number, upper-case hex
    // No leading zeros: minisign's comments and messages print the number as it is.
    const KeyId small{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0x0e};
    // The bytes read as a little-endian number give 0E CD AB 89 67 45 23 01, and the leading zero
    // digit is dropped, leaving 15 hex digits.
    EXPECT_EQ(KeyIdText(small), "ECDAB8967452301");
}

TEST(MinisignKeys, HostileDerivationLimitsAreRefusedBeforeDeriving) {
    const SecretKey key = GenerateKey();
    auto text = FormatSecretKey(key, std::string_view("pw"), kQuickLimits);
    ASSERT_TRUE(text);
    auto file = ParseSecretKeyFile(*text, "k.key");
    ASSERT_TRUE(file);
    // The limit stored in the parsed file is raised to 64 times minisign's memory limit. Unlock
    // must refuse it with BadInput from the stored limits alone, before any key derivation runs.
    WriteU64(file->raw.data() + 46, MinisignKdfLimits().memLimit * 64); // memory limit field
    auto opened = UnlockSecretKey(*file, "pw");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().code, ErrorCode::BadInput);
}

TEST(MinisignKeys, DamagedUnprotectedKeyIsRefused) {
    const SecretKey key = GenerateKey();
    auto text = FormatSecretKey(key, std::nullopt);
    ASSERT_TRUE(text);
    auto file = ParseSecretKeyFile(*text, "k.key");
    ASSERT_TRUE(file);
    file->raw[70] ^= 0x01; // a byte of the key itself
    // With no passphrase protecting it, the flipped byte must still be noticed when the key is
    // opened. The test expects a message containing "damaged", not a key that differs from the one
    // written.
    auto opened = UnlockSecretKey(*file, {});
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().message.find("damaged"), std::string::npos);
}

// A key file of the wrong kind is named as such, never taken for a key.
TEST(MinisignKeys, WrongKindsOfFileAreRefused) {
    const SecretKey key = GenerateKey();
    const std::string pub = FormatPublicKey(key.Public());
    const std::string sec = *FormatSecretKey(key, std::nullopt);
    auto sig = SignMessage(Message("x"), key, "t", "u");
    ASSERT_TRUE(sig);
    const std::string sigText = FormatSignature(*sig);

    struct Case {
        const char* what;
        std::string text;
        bool asPublic;
        const char* expected;
    };
    const Case cases[] = {
        {"secret key as public key", sec, true, "(it holds a secret key)"},
        {"signature as public key", sigText, true, "(it holds a signature)"},
        {"public key as secret key", pub, false, "(it holds a public key)"},
        {"signature as secret key", sigText, false, "(it holds a signature)"},
        {"empty file", "", true, "not a minisign public key"},
        {"text file", "hello\nworld\n", false, "not a minisign secret key"},
        {"damaged public key", Replace(pub, "\nRW", "\nRW!"), true,
         "(it holds a damaged public key)"},
        {"binary junk", std::string("\0\xff\n\x01", 4), false, "not a minisign secret key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = c.asPublic ? ParsePublicKey(c.text, "f").error().message
                                               : ParseSecretKeyFile(c.text, "f").error().message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        // rfind with start position 0 only matches at the very beginning, so this checks that
        // every refusal starts with the file name and a colon.
        EXPECT_EQ(message.rfind("f: ", 0), 0u) << message;
    }
}

class MinisignSignature : public ::testing::Test {
protected:
    SecretKey key = GenerateKey();
    SecretKey other = GenerateKey();
    Bytes message = Message("the bytes of a download file");

    // The default trusted comment contains a tab; the comment test below shows that tabs are
    // accepted in trusted comments.
    Signature Sign(const std::string& trusted = "file:a.ZDC\tcontentId:00") {
        auto s = SignMessage(message, key, trusted, "signature from zdc");
        EXPECT_TRUE(s) << s.error().message;
        return *s;
    }
};

TEST_F(MinisignSignature, SameMessageAndKeyGiveTheSameFile) {
    // Ed25519 signing has no random part, so signing the same message twice with the same key must
    // give byte-identical files. Parsing and formatting again must also reproduce the text
    // exactly.
    const std::string a = FormatSignature(Sign());
    EXPECT_EQ(a, FormatSignature(Sign()));
    EXPECT_EQ(a.substr(0, a.find('\n')), "untrusted comment: signature from zdc");
    auto parsed = ParseSignature(a, "a.minisig");
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_TRUE(parsed->prehashed);
    EXPECT_EQ(FormatSignature(*parsed), a);
}

TEST_F(MinisignSignature, CheckGivesEachOutcome) {
    const Signature s = Sign();
    const PublicKey mine = key.Public();
    const PublicKey theirs = other.Public();
    const std::vector<PublicKey> rotation = {theirs, mine};

    const SignatureCheck good = CheckSignature(message, s, rotation);
    EXPECT_EQ(good.outcome, SignatureOutcome::Good);
    // The rotation lists the other key first. keyIndex 1 shows the check walked past a key that
    // did not match and reports which entry did.
    EXPECT_EQ(good.keyIndex, 1u);

    // With no key carrying the signature's id, the outcome is UnknownKey rather than Bad, and the
    // reason names the missing id.
    const SignatureCheck unknown = CheckSignature(message, s, std::vector{theirs});
    EXPECT_EQ(unknown.outcome, SignatureOutcome::UnknownKey);
    EXPECT_NE(unknown.reason.find(KeyIdText(key.id)), std::string::npos);

    Bytes changed = message;
    changed.back() ^= 1;
    EXPECT_EQ(CheckSignature(changed, s, rotation).outcome, SignatureOutcome::Bad);

    Signature comment = s;
    // The global signature covers the signature together with the trusted comment. Changing only
    // the comment therefore fails the check, with its own reason.
    comment.trustedComment = "file:b.ZDC\tcontentId:00";
    const SignatureCheck moved = CheckSignature(message, comment, rotation);
    EXPECT_EQ(moved.outcome, SignatureOutcome::Bad);
    EXPECT_EQ(moved.reason, "the trusted comment was changed after signing");

    // Same key id, other key: a forged id does not pass.
    PublicKey impostor = theirs;
    // A key found by id is still checked against the signature. A matching id with the wrong key
    // bytes gives Bad, not Good and not UnknownKey.
    impostor.id = key.id;
    EXPECT_EQ(CheckSignature(message, s, std::vector{impostor}).outcome, SignatureOutcome::Bad);
}

// minisign -l signs the whole file ("Ed"); such signatures are still checked.
TEST_F(MinisignSignature, LegacySignatureOfTheWholeFileIsChecked) {
    Signature s = Sign();
    s.prehashed = false;
    // Builds a legacy signature by hand. The signature covers the raw message instead of a hash of
    // it.
    crypto_sign_detached(s.signature.data(), nullptr, message.data(), message.size(),
                         key.key.data());
    // The global signature is made over the signature bytes followed by the trusted comment, the
    // same rule the change-detection test above relies on.
    Bytes global(s.signature.begin(), s.signature.end());
    global.insert(global.end(), s.trustedComment.begin(), s.trustedComment.end());
    crypto_sign_detached(s.globalSignature.data(), nullptr, global.data(), global.size(),
                         key.key.data());
    auto parsed = ParseSignature(FormatSignature(s), "l.minisig");
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->prehashed);
    EXPECT_EQ(CheckSignature(message, *parsed, std::vector{key.Public()}).outcome,
              SignatureOutcome::Good);
    // The pre-hashed reading of the same bytes would not pass.
    parsed->prehashed = true;
    EXPECT_EQ(CheckSignature(message, *parsed, std::vector{key.Public()}).outcome,
              SignatureOutcome::Bad);
}

TEST_F(MinisignSignature, CommentsThatAreNotOnePrintableLineAreRefused) {
    // Refused trusted comments: a line break, an embedded NUL, an invalid UTF-8 sequence, and 9000
    // characters. Each must fail with InvalidArgument instead of producing a file.
    for (const std::string& bad : {std::string("two\nlines"), std::string("nul\0x", 5),
                                   std::string("bad utf-8 \xc3\x28"), std::string(9000, 'a')}) {
        auto s = SignMessage(message, key, bad, "u");
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error().code, ErrorCode::InvalidArgument);
    }
    // A tab and a valid two-byte UTF-8 character are still accepted in a trusted comment.
    EXPECT_TRUE(SignMessage(message, key, "tab\tand \xc3\xa9", "u"));
}

// Damaged signature files: a one-line reason, never a crash or a "good".
TEST_F(MinisignSignature, DamagedFilesAreRefusedWithAReason) {
    const std::string good = FormatSignature(Sign());
    // Returns the first n lines of the good file, each with its newline, which is used to cut the
    // file after each of its lines in turn.
    const auto lines = [&](std::size_t n) {
        std::size_t at = 0;
        for (std::size_t i = 0; i < n; ++i)
            at = good.find('\n', at) + 1;
        return good.substr(0, at);
    };
    std::string flippedAlg = good;
    {
        const std::size_t l2 = good.find('\n') + 1;
        flippedAlg.replace(l2, 3, "AAA"); // "ED" becomes something else
    }
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"empty", "", "not a minisign signature"},
        {"first line only", lines(1), "the signature line is missing"},
        {"no trusted comment", lines(2), "the trusted comment is missing"},
        {"no global signature", lines(3), "the global signature is missing"},
        {"cut in the signature line", good.substr(0, good.find('\n') + 40), "line 2) is damaged"},
        {"cut in the global signature", good.substr(0, good.size() - 10), "line 4) is damaged"},
        {"unknown algorithm", flippedAlg, "unknown signature algorithm"},
        {"trusted comment prefix lost", Replace(good, "\ntrusted comment: ", "\ntrusted: "),
         "line 3 must start with"},
        {"control character in the trusted comment", Replace(good, "a.ZDC", "a\x01.ZDC"),
         "printable"},
        {"a public key", FormatPublicKey(key.Public()), "line 2) is damaged"},
        {"a secret key", *FormatSecretKey(key, std::nullopt), "line 2) is damaged"},
        {"text after the end", good + "more\n", "unexpected text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parsed = ParseSignature(c.text, "x.minisig");
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().code, ErrorCode::BadInput);
        EXPECT_NE(parsed.error().message.find(c.expected), std::string::npos)
            << parsed.error().message;
        // Every refusal is BadInput with a single-line message, so a caller can print it as one
        // line.
        EXPECT_EQ(parsed.error().message.find('\n'), std::string::npos);
    }
    // Windows line ends are read as well.
    EXPECT_TRUE(ParseSignature(Replace(Replace(good, "\n", "\r\n"), "\n", "\r\n"), "x"));
}

} // namespace
} // namespace kvr::signing
