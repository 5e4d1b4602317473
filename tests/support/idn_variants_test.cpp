#include <string>

#include <gtest/gtest.h>

#include "support/base/owned.h"
#include "support/idn.h"
#include "support/report.h"

namespace {

std::string owned(char* text) {
  return text != nullptr ? OwnedText(text).get() : "<null>";
}

struct Name {
  const char* label;
  const char* unicode;
  const char* ascii;
};

void PrintTo(const Name& name, std::ostream* out) {
  *out << name.label;
}

class Names : public testing::TestWithParam<Name> {};

TEST_P(Names, ConvertToAscii) {
  EXPECT_EQ(owned(idn_toascii(GetParam().unicode)), GetParam().ascii);
}

TEST_P(Names, ConvertBackToUtf8) {
  EXPECT_EQ(owned(idn_toutf8(GetParam().ascii)), GetParam().unicode);
  EXPECT_EQ(idn_toutf8_string(GetParam().ascii), GetParam().unicode);
}

INSTANTIATE_TEST_SUITE_P(
    Idn, Names,
    testing::Values(Name{"Ascii", "shop.example", "shop.example"},
                    Name{"German", "müller.example", "xn--mller-kva.example"},
                    Name{"Cyrillic", "пример.испытание", "xn--e1afmkfd.xn--80akhbyknj4f"},
                    Name{"Arabic", "مثال.إختبار", "xn--mgbh0fb.xn--kgbechtv"},
                    Name{"Chinese", "例子.测试", "xn--fsqu00a.xn--0zwm56d"},
                    Name{"SeveralLabels", "www.bücher.shop.example",
                         "www.xn--bcher-kva.shop.example"},
                    Name{"Empty", "", ""},
                    Name{"LastDot", "müller.example.", "xn--mller-kva.example."}));

TEST(IdnToUtf8, LeavesWhatIsNoAceAlone) {
  EXPECT_EQ(owned(idn_toutf8("müller.example")), "müller.example");
  EXPECT_EQ(owned(idn_toutf8("xn--.example")), "xn--.example");
}

TEST(IdnToAscii, ForgetsNoFailureOverASuccess) {
  EXPECT_EQ(idn_toascii(std::string(64, 'x').c_str()), nullptr);
  EXPECT_EQ(idn_last_error, 5);
  EXPECT_EQ(owned(idn_toascii("fine.example")), "fine.example");
  EXPECT_EQ(idn_last_error, 5);
}

struct Case {
  const char* input;
  const char* expected;
};

TEST(IdnEmailToAscii, ConvertsWhatFollowsTheFirstAtSign) {
  const Case cases[] = {
      {"info@müller.example", "info@xn--mller-kva.example"},
      {"jürgen@müller.example", "jürgen@xn--mller-kva.example"},
      {"INFO@Shop.Example", "INFO@Shop.Example"},
      {"@müller.example", "@xn--mller-kva.example"},
      {"info@", "info@"},
      {"a@b@müller.example", "a@xn--b@mller-p2a.example"},
      {"no-at-sign", "<null>"},
      {"", "<null>"},
  };
  for (const Case& c : cases) EXPECT_EQ(owned(idn_email_toascii(c.input)), c.expected) << c.input;
}

TEST(IdnEmailToAscii, PutsAMarkerInThePlaceOfADomainThatHasNoAsciiForm) {
  const std::string address = "info@" + std::string(64, 'x') + ".example";
  EXPECT_EQ(owned(idn_email_toascii(address.c_str())), "info@(null)");
  EXPECT_EQ(owned(idn_email_toascii_safe(address.c_str())), "info@(null)");
}

TEST(IdnEmailToAsciiSafe, NamesTheLastFailureOfAnyKindForAMissingAtSign) {
  prog_name = nullptr;
  EXPECT_EXIT(
      {
        idn_last_error = 0;
        idn_email_toascii_safe("nobody");
      },
      testing::ExitedWithCode(1), "^idn_email_toascii_safe\\(nobody\\) failed: Success\n");
  EXPECT_EXIT(
      {
        idn_last_error = 5;
        idn_email_toascii_safe("nobody");
      },
      testing::ExitedWithCode(1), "failed: Invalid length\n");
}

TEST(IdnUrlToAscii, ConvertsTheHostOnly) {
  const Case cases[] = {
      {"http://müller.example/päth?q=ü", "http://xn--mller-kva.example/päth?q=ü"},
      {"https://müller.example", "https://xn--mller-kva.example"},
      {"ftp://jürgen:pass@müller.example:21/f", "ftp://jürgen:pass@xn--mller-kva.example:21/f"},
      {"user@müller.example:8080/x", "user@xn--mller-kva.example:8080/x"},
      {"müller.example", "xn--mller-kva.example"},
      {"müller.example:80", "xn--mller-kva.example:80"},
      {"plain.example/path", "plain.example/path"},
      {"gopher://müller.example", "gopher://müller.example"},
  };
  for (const Case& c : cases) EXPECT_STREQ(idn_url_toascii(c.input), c.expected) << c.input;
}

TEST(IdnUrlToAscii, WarnsOfAUrlWithoutAHost) {
  for (const char* url : {"", "/path", ":80", "http://"}) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const char* const result = idn_url_toascii(url);
    const std::string report = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    if (std::string(url) == "http://") {
      // The regular expression takes "http" for the host and the rest for a port.
      EXPECT_STREQ(result, "http://");
    } else {
      EXPECT_EQ(result, nullptr) << url;
      EXPECT_EQ(report.substr(0, 18), "regexec() failed: ") << url;
    }
  }
}

TEST(IdnUrlToAscii, WarnsOfAHostWithoutAnAsciiForm) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  prog_name = nullptr;
  errno = 0;
  const std::string url = "http://" + std::string(64, 'x') + ".example/";
  EXPECT_EQ(idn_url_toascii(url.c_str()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "idn_toascii() failed: Invalid length\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "idn_toascii() failed: Invalid length\n");
}

TEST(IdnUrlToAscii, TakesItsOwnResultAsInput) {
  const char* const expected = "ftp://jürgen@xn--mller-kva.example:21/f";
  const char* const once = idn_url_toascii("ftp://jürgen@müller.example:21/f");
  ASSERT_STREQ(once, expected);
  EXPECT_STREQ(idn_url_toascii(once), expected);
}

TEST(IdnUrlToAscii, LooksAtAHostUpToTheLengthOfItsBuffer) {
  std::string host = "shop.";
  while (host.size() < 4095) host += "x.";
  host.resize(4095);
  EXPECT_EQ(idn_url_toascii((host + std::string(64, 'y')).c_str()), host);
}

TEST(IdnUrlToAscii, CutsALongUrlAtItsBuffer) {
  const std::string url = "http://shop.example/" + std::string(5000, 'p');
  EXPECT_EQ(idn_url_toascii(url.c_str()), url.substr(0, 4095));
}

}  // namespace
