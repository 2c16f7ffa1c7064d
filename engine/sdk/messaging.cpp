/*
 * Gives this install a push token and turns JSON files dropped into a folder into messages for the
 * subscribed handlers. The token and handlers are kept in the current App's statics. Subscribing
 * for the token loads or makes it and posts it to the main thread, while messages wait in the
 * folder until PollInbox reads, removes and delivers them within its own call.
 */
#include "engine/sdk/messaging.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/data_folder.h"
#include "engine/sdk/client_id.h"

namespace tt {

namespace {

struct MessagingStatics {
  std::string token;
  std::vector<Messaging::TokenHandler> tokenHandlers;
  std::vector<Messaging::MessageHandler> messageHandlers;
};

MessagingStatics& S() { return App::Current().Statics<MessagingStatics>(); }

// A carriage return left behind by getline also disqualifies a stored line.
bool LooksLikeToken(const std::string& t) { return t.size() >= 32 && t.size() <= 256 && t.find_first_of(" \t\r\n") == std::string::npos; }

// The token comes from memory, then from the file, and is made new when the file is missing or its
// first line fails LooksLikeToken. If the write fails, the new token still serves this run.
const std::string& Token() {
  auto& s = S();
  if (!s.token.empty()) return s.token;
  auto file = App::Current().dataDir() / "messaging_token";
  std::ifstream in(file);
  std::string stored;
  if (in && std::getline(in, stored) && LooksLikeToken(stored)) {
    s.token = stored;
    return s.token;
  }
  s.token = ClientId::Make() + ClientId::Make();
  std::string text = s.token + "\n";
  std::string error;
  if (WriteFileAtomically(file, text.data(), text.size(), &error)) {
    // The token is a credential of this install: readable by its owner only.
    ::chmod(file.c_str(), 0600);
  } else {
    Log::Warning("[Messaging] token not kept: " + error);
  }
  return s.token;
}

// A missing key or a value that is not a string gives an empty text, where a typed read would
// throw.
std::string Text(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::filesystem::path Messaging::InboxFolder() { return App::Current().dataDir() / "inbox"; }

void Messaging::SubscribeTokenReceived(TokenHandler handler) {
  if (!handler) return;
  S().tokenHandlers.push_back(handler);
  std::string token = Token();
  // Captured by value, because the task runs after this call has returned.
  App::Current().PostToMainThread([handler, token] { handler(token); });
}

void Messaging::SubscribeMessageReceived(MessageHandler handler) {
  if (handler) S().messageHandlers.push_back(std::move(handler));
}

void Messaging::RequestPermissionAsync(std::function<void(bool)> done) {
  if (done) App::Current().PostToMainThread([done] { done(true); });
}

int Messaging::PollInbox() {
  auto folder = InboxFolder();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return 0;
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.is_regular_file(ec) && e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified; sorting by path makes 01.json arrive before 02.json.
  std::sort(files.begin(), files.end());
  int delivered = 0;
  for (auto& file : files) {
    auto size = std::filesystem::file_size(file, ec);
    nlohmann::json j;
    // When the size is unknown or over the limit, j stays null and fails the object check below.
    if (!ec && size <= kMaxMessageBytes) {
      std::ifstream in(file);
      std::stringstream text;
      text << in.rdbuf();
      j = nlohmann::json::parse(text.str(), nullptr, false);
    }
    // Taken out of the inbox either way, so a bad file is not read again every poll.
    std::filesystem::remove(file, ec);
    // ec now holds the result of the removal: a file that could not be removed is not delivered,
    // or it would arrive again with each poll.
    if (ec || j.is_discarded() || !j.is_object()) {
      Log::Warning("[Messaging] inbox file " + file.filename().string() + " is not a message; removed");
      continue;
    }
    MessagingMessage m{Text(j, "from"), Text(j, "message_id"), Text(j, "title"), Text(j, "body"), {}};
    // A file a1.json without a message_id gets the id a1.
    if (m.messageId.empty()) m.messageId = file.stem().string();
    // Values that are not strings are kept as their JSON text, so the number 5 arrives as "5".
    if (auto d = j.find("data"); d != j.end() && d->is_object())
      for (auto& [k, v] : d->items()) m.data[k] = v.is_string() ? v.get<std::string>() : v.dump();
    for (auto& h : S().messageHandlers) h(m);
    ++delivered;
  }
  return delivered;
}

}  // namespace tt
