#include <gtest/gtest.h>

#include <fstream>

#include "engine/sdk/remote_config.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

// Fields of the wrong type in a server's template refuse their own parameter only; they once threw
// out of the fetch worker and ended the game.
TEST(RemoteConfigTemplate, FieldsOfTheWrongTypeRefuseTheirParameterOnly) {
  const std::string body = R"({"parameters": {
    "kept": {"defaultValue": {"value": "20"}, "valueType": "NUMBER"},
    "typeIsNumber": {"defaultValue": {"value": "1"}, "valueType": 3},
    "inAppIsText": {"defaultValue": {"useInAppDefault": "yes", "value": "2"}},
    "inAppTrue": {"defaultValue": {"useInAppDefault": true}},
    "inAppFalse": {"defaultValue": {"useInAppDefault": false, "value": "on"}}}})";
  std::string error;
  std::vector<std::string> refused;
  const auto values = RemoteConfig::ParseTemplate(body, error, refused);
  ASSERT_TRUE(values) << error;
  EXPECT_EQ(*values, (std::map<std::string, std::string>{{"kept", "20"}, {"inAppFalse", "on"}}));
  EXPECT_EQ(refused, (std::vector<std::string>{"inAppIsText: useInAppDefault is not true or false",
                                                "typeIsNumber: the valueType is not a text"}));
}

// The cache is the game's own file, but a damaged one must not stop the game at start: times of
// another type read as never fetched, and the values beside them still count.
// The fuzzer's find, as it was: the rest of the template is kept.
TEST(RemoteConfigTemplate, TheFuzzersTemplateKeepsItsGoodParameters) {
  const std::string body = R"({"parameters": {
  "timePlayToShowAd": {"defaultValue": {"value": "20"}, "valueType": "NUMBER"},
  "timeToWaitOpenAd": {"defaultValue": {"value": "-1"}, "valueType": "NUMBER"},
  "minLevelToShowInter": {"defaultValue": {"value": "0"}, "valueType": {"value": "1.5"}}
}, "version": {"versionNumber": "12"}})";
  std::string error;
  std::vector<std::string> refused;
  const auto values = RemoteConfig::ParseTemplate(body, error, refused);
  ASSERT_TRUE(values) << error;
  EXPECT_EQ(*values, (std::map<std::string, std::string>{{"timePlayToShowAd", "20"}, {"timeToWaitOpenAd", "-1"}}));
  EXPECT_EQ(refused, std::vector<std::string>{"minLevelToShowInter: the valueType is not a text"});
}

using RemoteConfigCacheTest = test::AppTest;

TEST_F(RemoteConfigCacheTest, ACachedTemplateWithTimesOfAnotherTypeReadsAsNeverFetched) {
  std::ofstream(app.dataDir() / "remote_config.json")
      << R"({"fetch_time_ms": "yesterday", "last_attempt_ms": -5, "fetched": {}, "active": {"b": "2"}})";
  EXPECT_EQ(RemoteConfig::Info().fetchTimeMs, 0u);
  EXPECT_EQ(RemoteConfig::GetValue("b").text, "2");
}

}  // namespace
}  // namespace tt
