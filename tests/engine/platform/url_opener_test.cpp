// Address opening: what is refused, what reaches the launcher, and how the real launcher runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/app.h"
#include "engine/platform/address_check.h"
#include "engine/platform/url_opener.h"

namespace tt {
namespace {

// Stands in for the real launcher: it stores each argument list and returns a chosen result, so no
// program is started.
struct Recorder {
  std::vector<std::vector<std::string>> calls;
  bool result = true;
  // The returned function holds a pointer to this Recorder, which must therefore outlive the
  // opener that uses it.
  UrlOpener::Launcher launcher() {
    return [this](const std::vector<std::string>& argv, std::string* error) {
      calls.push_back(argv);
      if (!result && error) *error = "launcher failed";
      return result;
    };
  }
};

TEST(UrlOpener, OpensOnlyWebAndMailAddresses) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.com/store?id=tale.tap", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"mailto:support@example.com?subject=Feedback%20from%20Tale%20Tap&body=Hi", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {"data:text/html,<script>", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"ftp://example.com/file", false},
      {"--help", false},
      {"example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"http:example.com", false},
      {"mailto:", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--flag", false},
      {"", false},
      // A mail link carries at most a subject, a body and copies.
      {"mailto:a@b?attach=/etc/passwd", false},
      {"mailto:a@b?subject=Hi&Attachment=/etc/passwd", false},
      {"mailto:a@b?bcc=x@y", false},
      {"mailto:a@b?CC=c@d&Subject=Hi&body=x", true},
      {"mailto:?subject=Hi", false},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlOpener::IsAllowed(c.url), c.allowed) << c.url;
}

// Links and downloads share one check: what one lets through, the other does too, in any case.
TEST(AddressCheck, LinksAndDownloadsAgreeAndLocalFilesOnlyWhenAsked) {
  struct Case {
    const char* url;
    bool link, download, localDownload;
  };
  const Case cases[] = {
      {"http://example.com/a", true, true, true},
      {"HTTP://example.com/a", true, true, true},
      {"HtTpS://example.com:8443/a?b=c", true, true, true},
      {"http://user:pw@example.com/", true, false, false},
      {"http://example.com:0/", false, false, false},
      {"http://example.com:99999/", false, false, false},
      {"file:///etc/passwd", false, false, true},
      {"FILE:///etc/passwd", false, false, true},
      {"file://relative/path", false, false, false},
      {"mailto:a@b", true, false, false},
      {"ftp://example.com/", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckAddress(c.url, AddressUse::OpenLink).empty(), c.link) << c.url;
    EXPECT_EQ(CheckAddress(c.url, AddressUse::Download).empty(), c.download) << c.url;
    EXPECT_EQ(CheckAddress(c.url, AddressUse::Download, true).empty(), c.localDownload) << c.url;
  }
  CheckedAddress a;
  // An empty string means accepted. The scheme comes back in lower case while the host keeps its
  // spelling, the port falls back to 443 for https, and the target gains a leading slash and loses
  // the fragment.
  ASSERT_EQ(CheckAddress("HTTPS://Example.com?x=1#frag", AddressUse::Download, false, &a), "");
  EXPECT_EQ(a.scheme, "https");
  EXPECT_EQ(a.host, "Example.com");
  EXPECT_EQ(a.port, 443);
  EXPECT_EQ(a.target, "/?x=1");
  // An IPv6 host contains colons itself, so the port starts only after the closing bracket, and
  // the brackets stay part of the host.
  ASSERT_EQ(CheckAddress("http://[::1]:8080/p", AddressUse::Download, false, &a), "");
  EXPECT_EQ(a.host, "[::1]");
  EXPECT_EQ(a.port, 8080);
}

TEST(UrlOpener, HandsAllowedAddressesToXdgOpenAsOneArgument) {
  Recorder rec;
  UrlOpener opener(rec.launcher());
  // Shell characters mean nothing: the address is one argument, never a command line.
  EXPECT_TRUE(opener.Open("https://example.com/?q=a;b&c=$(x)"));
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0], (std::vector<std::string>{"xdg-open", "https://example.com/?q=a;b&c=$(x)"}));

  std::string err;
  EXPECT_FALSE(opener.Open("file:///etc/passwd", &err));
  EXPECT_FALSE(opener.Open("javascript:alert(1)"));
  EXPECT_EQ(rec.calls.size(), 1u);  // refused ones never reach the launcher
  // The reason must mention what was refused, here the file scheme.
  EXPECT_NE(err.find("file"), std::string::npos);

  // When the launcher itself fails, its own message must reach the caller unchanged.
  rec.result = false;
  EXPECT_FALSE(opener.Open("mailto:a@example.com", &err));
  EXPECT_EQ(err, "launcher failed");
}

TEST(UrlOpener, RefusalsAreLogged) {
  AppConfig cfg;
  cfg.dataDir = std::filesystem::temp_directory_path() / ("tt_url_" + std::to_string(::getpid()));
  cfg.logToFile = false;
  cfg.logToStderr = false;
  // Declared outside the block because the listener writes to it for as long as the app lives. The
  // data folder is removed only after the app is gone.
  std::vector<std::string> lines;
  {
    App app(cfg);
    app.logger().AddListener([&](const LogLine& l) { lines.push_back(l.text); });
    Recorder rec;
    // The opener is not given the app, yet its refusal must reach that app's logger.
    UrlOpener(rec.launcher()).Open("file:///etc/passwd");
  }
  std::filesystem::remove_all(cfg.dataDir);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("Refused to open URL"), std::string::npos);
}

// Starts real programs: "true" is found through the search path and ends at once. A program that
// cannot be started must be reported to the caller by name, even though the process is detached,
// and an empty argument list is an error as well.
TEST(UrlOpener, SpawnDetachedReportsWhetherTheProgramStarted) {
  std::string err;
  EXPECT_TRUE(UrlOpener::SpawnDetached({"true"}, &err)) << err;
  EXPECT_FALSE(UrlOpener::SpawnDetached({"tt-no-such-program-xyz"}, &err));
  EXPECT_NE(err.find("tt-no-such-program-xyz"), std::string::npos);
  EXPECT_FALSE(UrlOpener::SpawnDetached({}, &err));
}

}  // namespace
}  // namespace tt
