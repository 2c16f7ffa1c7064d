/*
 * Points VastClient and the ad SDK at a loopback HTTP server and checks what they make of the
 * documents it serves. A test registers bodies by path, fetches an address and reads the result or
 * the server's hit counts; two builders write the XML with the server's own addresses in it, since
 * the port is known only at run time. Failures go through one parameterised test whose table pairs
 * a document with the codes it must give. The last test runs a whole App, whose frames have to be
 * stepped while the ad loads and closes.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/app.h"
#include "engine/render/pixel_image.h"
#include "engine/render/texture.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "engine/sdk/ads/test_ad_overlay.h"
#include "engine/sdk/ads/vast_client.h"

namespace tt::sdk {
namespace {

// An ad server on a loopback port for the length of one test: documents by path, a picture, a
// path that never answers, and a record of every request.
class VastServer {
 public:
  VastServer() {
    // One pattern takes every GET path, so a path that ends in a 404 is counted in hits too.
    server.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // This lock ends before the slow branch; held through that wait, it would block Serve,
        // Hits and every other request.
        std::lock_guard lock(mutex);
        hits[req.path]++;
      }
      if (req.path == "/slow") {
        // Holds the request until the test ends: a server that never answers in time.
        while (!stopping) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return;
      }
      std::lock_guard lock(mutex);
      auto it = bodies.find(req.path);
      if (it == bodies.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second.first, it->second.second);
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~VastServer() {
    // A handler waiting in the slow branch leaves its loop only on this flag, so it has to be set
    // before the server is stopped and joined.
    stopping = true;
    server.stop();
    thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  void Serve(const std::string& path, std::string body, std::string type = "application/xml") {
    std::lock_guard lock(mutex);
    // A second call for the same path replaces the earlier body.
    bodies[path] = {std::move(body), std::move(type)};
  }
  int Hits(const std::string& path) {
    std::lock_guard lock(mutex);
    // Indexing adds a zero for a path that was never requested, so asking about it is allowed and
    // gives 0.
    return hits[path];
  }

  httplib::Server server;
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::map<std::string, std::pair<std::string, std::string>> bodies;
  std::map<std::string, int> hits;
  int port = 0;
  std::thread thread;
};

// Makes real PNG bytes by saving a flat picture to a temporary file and reading it back.
std::string PngBytes(int w, int h) {
  PixelImage img;
  img.width = w;
  img.height = h;
  // Four bytes for each pixel, so 16 by 12 takes 768. The cast comes first so that the product is
  // computed in size_t.
  img.rgba.assign(size_t(w) * h * 4, 200);
  // The process id keeps test processes that run side by side from overwriting each other's file.
  auto path = std::filesystem::temp_directory_path() / ("vast-test-" + std::to_string(::getpid()) + ".png");
  EXPECT_TRUE(img.SavePng(path.string()));
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(path);
  return bytes;
}

// The impression address is used three times: plain, with ?start and with ?close. httplib leaves
// the query out of req.path, so Hits on that path adds all three together.
std::string Inline(const std::string& imageUrl, const std::string& impression, const std::string& type = "image/png") {
  return R"(<VAST version="4.2"><Ad id="1"><InLine><AdSystem>Loopback</AdSystem><AdTitle>Lemonade</AdTitle>
    <Impression><![CDATA[)" + impression + R"(]]></Impression>
    <Creatives><Creative><NonLinearAds>
      <TrackingEvents><Tracking event="start">)" + impression + R"(?start</Tracking>
        <Tracking event="close">)" + impression + R"(?close</Tracking></TrackingEvents>
      <NonLinear><StaticResource creativeType=")" + type + R"("><![CDATA[)" + imageUrl + R"(]]></StaticResource>
        <NonLinearClickThrough>https://example.invalid/store</NonLinearClickThrough></NonLinear>
    </NonLinearAds></Creative></Creatives></InLine></Ad></VAST>)";
}

// A wrapper carries no creative, just its own impression and the address of the next document.
std::string Wrapper(const std::string& next, const std::string& impression) {
  return R"(<VAST version="4.2"><Ad><Wrapper><AdSystem>Hop</AdSystem><VASTAdTagURI><![CDATA[)" + next +
         R"(]]></VASTAdTagURI><Impression>)" + impression + R"(</Impression></Wrapper></Ad></VAST>)";
}

class VastClientTest : public ::testing::Test {
 protected:
  VastClientTest() {
    // Tests may change config up to the moment they call Fetch, because each Fetch builds a new
    // client from it.
    config.timeoutSeconds = 2;
    server.Serve("/pic.png", PngBytes(16, 12), "image/png");
  }
  VastResult Fetch(const std::string& path) { return VastClient(config).Fetch(server.Url(path)); }

  VastServer server;
  VastConfig config;
};

TEST_F(VastClientTest, AnInlineAdBringsItsPictureAndTracking) {
  server.Serve("/ad", Inline(server.Url("/pic.png"), server.Url("/imp")));
  VastResult r = Fetch("/ad");
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_TRUE(r.ad.image);
  EXPECT_EQ(r.ad.image->width(), 16);
  EXPECT_EQ(r.ad.adTitle, "Lemonade");
  EXPECT_EQ(r.ad.impressions, std::vector<std::string>{server.Url("/imp")});
  EXPECT_EQ(r.ad.start.size(), 1u);
  EXPECT_EQ(r.ad.close.size(), 1u);
  EXPECT_EQ(r.ad.clickThrough, "https://example.invalid/store");
}

TEST_F(VastClientTest, AWrapperChainGathersTheImpressionsOfEveryHop) {
  server.Serve("/w1", Wrapper(server.Url("/w2"), server.Url("/imp1")));
  server.Serve("/w2", Wrapper(server.Url("/ad"), server.Url("/imp2")));
  server.Serve("/ad", Inline(server.Url("/pic.png"), server.Url("/imp3")));
  VastResult r = Fetch("/w1");
  ASSERT_TRUE(r.ok) << r.message;
  // One impression from each of the two wrappers and one from the inline ad.
  EXPECT_EQ(r.ad.impressions.size(), 3u);
}

// `document` is a plain function pointer, so the lambdas in the table can't capture anything; they
// get the server as an argument to build addresses from.
struct FailCase {
  const char* name;
  std::string (*document)(VastServer&);
  int errorCode;
  int vastError;
};

class VastFailureTest : public VastClientTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(VastFailureTest, IsALoadFailureWithItsReason) {
  const FailCase& c = GetParam();
  server.Serve("/doc", c.document(server));
  // WrapperLoop serves a document that names itself as the next hop, so this limit is what ends
  // it.
  config.maxWrapperDepth = 3;
  config.timeoutSeconds = 0.3;
  const auto started = std::chrono::steady_clock::now();
  // The slow case fetches the path that never answers, and its own document goes unused. Making
  // strings of both names compares their text and not their pointers.
  VastResult r = Fetch(std::string(c.name) == std::string("SlowServer") ? "/slow" : "/doc");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorCode, c.errorCode) << r.message;
  EXPECT_EQ(r.vastError, c.vastError) << r.message;
  EXPECT_FALSE(r.message.empty());
  // The bound is far above the 0.3 second timeout, so a busy machine still passes while a hang
  // does not.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "the fetch must not hang";
}

// The last number is the VAST error code, which can tell apart cases that share one AdErrorCode:
// Malformed and NotVast are both MalformedResponse but give 100 and 101. Huge is 400 KiB of spaces
// between matching tags, so it is refused for its size and reported as a Network failure.
INSTANTIATE_TEST_SUITE_P(
    Documents, VastFailureTest,
    ::testing::Values(
        FailCase{"NoFill", [](VastServer&) { return std::string(R"(<VAST version="4.2"/>)"); }, AdErrorCode::NoFill, 303},
        FailCase{"Malformed", [](VastServer&) { return std::string("<VAST><Ad><InLine>"); }, AdErrorCode::MalformedResponse, 100},
        FailCase{"NotVast", [](VastServer&) { return std::string("<html><body>hi</body></html>"); }, AdErrorCode::MalformedResponse, 101},
        FailCase{"EntityBomb",
                 [](VastServer&) {
                   // Entity b is eight times the ten letters of a, and c is eight times b, so the
                   // title would grow to 640 characters. The document has to fail as unparsable
                   // instead.
                   return std::string(R"(<?xml version="1.0"?><!DOCTYPE VAST [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">
                     <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;">]><VAST version="4.2"><Ad><InLine><AdTitle>&c;</AdTitle></InLine></Ad></VAST>)");
                 },
                 AdErrorCode::MalformedResponse, 100},
        FailCase{"ExternalEntity",
                 [](VastServer&) {
                   // The entity names a local file; the refusal must come at parsing, before any
                   // text could reach the title.
                   return std::string(R"(<?xml version="1.0"?><!DOCTYPE VAST [<!ENTITY x SYSTEM "file:///etc/passwd">]><VAST version="4.2"><Ad><InLine><AdTitle>&x;</AdTitle></InLine></Ad></VAST>)");
                 },
                 AdErrorCode::MalformedResponse, 100},
        FailCase{"Huge", [](VastServer&) { return "<VAST>" + std::string(400 * 1024, ' ') + "</VAST>"; }, AdErrorCode::Network, 900},
        FailCase{"WrapperLoop", [](VastServer& s) { return Wrapper(s.Url("/doc"), s.Url("/imp")); }, AdErrorCode::MalformedResponse, 302},
        FailCase{"TrackingNotHttp", [](VastServer& s) { return Inline(s.Url("/pic.png"), "javascript:alert(1)"); },
                 AdErrorCode::MalformedResponse, 101},
        FailCase{"FileCreative", [](VastServer& s) { return Inline("file:///etc/passwd", s.Url("/imp")); },
                 AdErrorCode::UnsupportedCreative, 403},
        FailCase{"VideoCreative",
                 [](VastServer& s) {
                   // The document is well formed and has an impression, so what remains to refuse
                   // is its sole creative, a video.
                   return R"(<VAST version="4.2"><Ad><InLine><Impression>)" + s.Url("/imp") +
                          R"(</Impression><Creatives><Creative><Linear><MediaFiles><MediaFile type="video/mp4">)" +
                          s.Url("/v.mp4") + R"(</MediaFile></MediaFiles></Linear></Creative></Creatives></InLine></Ad></VAST>)";
                 },
                 AdErrorCode::UnsupportedCreative, 403},
        FailCase{"PictureThatIsNot",
                 [](VastServer& s) {
                   // Both the response header and the document's creativeType claim a PNG, so only
                   // the bytes themselves can give it away.
                   s.Serve("/fake.png", "<html>not a picture</html>", "image/png");
                   return Inline(s.Url("/fake.png"), s.Url("/imp"));
                 },
                 AdErrorCode::UnsupportedCreative, 403},
        FailCase{"SlowServer", [](VastServer&) { return std::string(); }, AdErrorCode::Timeout, 301}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VastClientTest, AWrapperChainLongerThanTheLimitIsRefused) {
  // Three wrappers stand before the ad, one more than allowed. The hit count of zero at the end
  // shows that the chain was cut before the ad was requested.
  config.maxWrapperDepth = 2;
  server.Serve("/w1", Wrapper(server.Url("/w2"), server.Url("/i")));
  server.Serve("/w2", Wrapper(server.Url("/w3"), server.Url("/i")));
  server.Serve("/w3", Wrapper(server.Url("/ad"), server.Url("/i")));
  server.Serve("/ad", Inline(server.Url("/pic.png"), server.Url("/i")));
  VastResult r = Fetch("/w1");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.vastError, 302);
  EXPECT_EQ(server.Hits("/ad"), 0);
}

// A PNG begins with an 8-byte signature and the 8-byte length and type of its header chunk, so
// bytes 16 to 19 hold the width, high byte first: 00 01 86 A0 is 100000.
TEST_F(VastClientTest, APictureClaimingHugeSidesIsRefusedBeforeDecoding) {
  std::string png = PngBytes(4, 4);
  // Rewrite the header's width to 100000.
  png[16] = 0; png[17] = 0x01; png[18] = char(0x86); png[19] = char(0xA0);
  server.Serve("/bomb.png", png, "image/png");
  server.Serve("/ad", Inline(server.Url("/bomb.png"), server.Url("/imp")));
  VastResult r = Fetch("/ad");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorCode, AdErrorCode::UnsupportedCreative);
  // The error code alone would not do, as a picture that can't be decoded gives the same one; the
  // message shows that the size was the reason.
  EXPECT_NE(r.message.find("out of bounds"), std::string::npos) << r.message;
}

// ---- through the SDK: the ad server's ad loads, shows its picture and is tracked

TEST_F(VastClientTest, TheSdkShowsAnAdServersAdAndRequestsItsTracking) {
  AppConfig cfg;
  cfg.logToStderr = false;
  cfg.logToFile = false;
  cfg.dataDir = std::filesystem::temp_directory_path() / ("vast-sdk-" + std::to_string(::getpid()));
  // Declared before the App, so it is destroyed after it and the folder goes once the App is done.
  // The error_code form of remove_all keeps the destructor from throwing.
  struct RemoveOnExit {
    std::filesystem::path dir;
    ~RemoveOnExit() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } cleanup{cfg.dataDir};
  App app(cfg);
  server.Serve("/ad", Inline(server.Url("/pic.png"), server.Url("/imp")));
  AdSdk& sdk = AdSdk::Current();
  sdk.testConfig().interCloseAfter = 0;
  sdk.SetAdServer("IRON", server.Url("/ad"));
  auto ad = sdk.CreateFullScreenAd("IRON", AdFormat::Interstitial, "unit");
  bool loaded = false, closed = false;
  // The listener is filled in before Load, so no callback can come too early for it.
  ad->listener.onLoaded = [&] { loaded = true; };
  ad->listener.onClosed = [&] { closed = true; };
  ad->Load();
  // The fetch runs on its own thread on the wall clock; frames are stepped while it works.
  for (int i = 0; i < 2000 && !loaded; ++i) {
    app.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(loaded) << "the ad server's ad never loaded";
  ad->Show("Next");
  ASSERT_NE(sdk.overlay(), nullptr);
  EXPECT_TRUE(sdk.overlay()->spec().creative) << "the creative's picture is on the card";
  app.RunFrames(2);
  sdk.overlay()->Close();
  // The close callback and the tracking request finish apart from each other, so the loop waits
  // for both, for 2000 rounds of at least 2 ms.
  for (int i = 0; i < 2000 && (!closed || server.Hits("/imp") == 0); ++i) {
    app.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(closed);
  // At least one and not exactly one, since the start and close addresses share this path.
  EXPECT_GE(server.Hits("/imp"), 1) << "the impression address was requested";
}

}  // namespace
}  // namespace tt::sdk
