#include <gtest/gtest.h>

#include "engine/sdk/remote_config.h"

namespace tt {
namespace {

// Fields of the wrong type in a server's template refuse their own parameter only; they once threw
// out of the fetch worker and ended the game.
TEST(RemoteConfigTemplate, FieldsOfTheWrongTypeRefuseTheirParameterOnly) {
  const std::string body = R"({"parameters": {
    "kept": {"defaultValue": {"value": "20"}, "valueType": "NUMBER"},
    "typeIsObject": {"defaultValue": {"value": "1"}, "valueType": {"value": "1.5"}},
    "typeIsNumber": {"defaultValue": {"value": "1"}, "valueType": 3},
    "inAppIsText": {"defaultValue": {"useInAppDefault": "yes", "value": "2"}},
    "inAppTrue": {"defaultValue": {"useInAppDefault": true}},
    "inAppFalse": {"defaultValue": {"useInAppDefault": false, "value": "on"}}}})";
  std::string error;
  std::vector<std::string> refused;
  const auto values = RemoteConfig::ParseTemplate(body, error, refused);
  ASSERT_TRUE(values) << error;
  EXPECT_EQ(*values, (std::map<std::string, std::string>{{"kept", "20"}, {"inAppFalse", "on"}}));
  ASSERT_EQ(refused.size(), 3u);
  EXPECT_EQ(refused[0], "inAppIsText: useInAppDefault is not true or false");
  EXPECT_EQ(refused[1], "typeIsNumber: the valueType is not a text");
  EXPECT_EQ(refused[2], "typeIsObject: the valueType is not a text");
}

}  // namespace
}  // namespace tt
