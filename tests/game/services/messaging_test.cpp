/*
 * Tests push messaging with a folder standing in for the sender: a JSON file dropped into the
 * inbox is delivered as a message. It also checks that the device token is stored for its owner
 * but stays out of the log and the attribution journal.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/sdk/attribution.h"
#include "engine/sdk/messaging.h"
#include "tests/game/services/services_test_app.h"

namespace tt {
namespace {

using MessagingTest = test::ServicesTest;

TEST_F(MessagingTest, TheTokenIsKeptPassedOnAndNeverLogged) {
  Check();
  const std::string token = FirebaseManager::FirebaseToken();
  // Also guards the searches below, which mean something only with a real token to look for.
  ASSERT_GE(token.size(), 32u);
  EXPECT_EQ(LogCount("[Firebase] On Token Received:"), 1);
  EXPECT_EQ(LogText().find(token), std::string::npos);
  auto file = dir / "messaging_token";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::others_read, std::filesystem::perms::none);
  // The uninstall token rides with the attribution uploads, never in the journal.
  Attribution::SendEvent("session", {});
  Attribution::Flush();
  std::ifstream in(dir / "attribution.jsonl");
  std::string journal((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(journal.find(token), std::string::npos);
}

TEST_F(MessagingTest, AFileDroppedIntoTheInboxArrivesAsAMessage) {
  Check();
  std::filesystem::create_directories(Messaging::InboxFolder());
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // app looks at it.
  std::ofstream(Messaging::InboxFolder() / "m1.json")
      << R"({"from": "ops", "title": "Gift", "body": "Come back for coins", "data": {"reward": "coins", "amount": 100}})";
  std::ofstream(Messaging::InboxFolder() / "m2.json") << "not json";
  app.Advance(1.5);
  const auto& m = FirebaseManager::FirebaseMessage();
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->title, "Gift");
  // The file name without its extension serves as the message id, and the number 100 arrives as
  // text.
  EXPECT_EQ(m->messageId, "m1");
  EXPECT_EQ(m->data.at("reward"), "coins");
  EXPECT_EQ(m->data.at("amount"), "100");
  EXPECT_EQ(LogCount("inbox file m2.json is not a message", LogLevel::Warning), 1);
  // The unreadable file is removed too, so it is warned about once and not on each look.
  EXPECT_TRUE(std::filesystem::is_empty(Messaging::InboxFolder()));
}

}  // namespace
}  // namespace tt
