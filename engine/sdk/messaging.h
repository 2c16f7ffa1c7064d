#pragma once
// Push messaging on the desktop: a token made on first use and kept in the data folder (never
// written to the log), and messages delivered from an inbox folder of the data folder: a JSON file
// dropped into inbox/ ({"from", "message_id", "title", "body", "data": {...}}) arrives as a message.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace tt {

struct MessagingMessage {
  std::string from;
  std::string messageId;
  std::string title;
  std::string body;
  std::map<std::string, std::string> data;
};

class Messaging {
 public:
  static constexpr size_t kMaxMessageBytes = 64 * 1024;

  using TokenHandler = std::function<void(const std::string& token)>;
  using MessageHandler = std::function<void(const MessagingMessage&)>;
  // The token is reported to a new token handler at once (on the main thread).
  static void SubscribeTokenReceived(TokenHandler handler);
  static void SubscribeMessageReceived(MessageHandler handler);
  // Completes on the main thread; the desktop asks nobody, so it is granted.
  static void RequestPermissionAsync(std::function<void(bool granted)> done);
  // Delivers the messages waiting in the inbox (each file once, then removed). Main thread.
  static int PollInbox();
  static std::filesystem::path InboxFolder();
};

}  // namespace tt
