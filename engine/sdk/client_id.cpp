/*
 * Keeps one random id per install: Get returns the cached id, else the one in the data folder,
 * else makes and stores a new one.
 */
#include "engine/sdk/client_id.h"

#include <fstream>
#include <mutex>
#include <random>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/data_folder.h"

namespace tt {

namespace {
struct ClientIdStatics {
  std::mutex mutex;
  std::string id;
};

bool LooksLikeId(const std::string& s) {
  // Rejects a cut-off or foreign file, so Get replaces it with a new id.
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}
}  // namespace

std::string ClientId::Make() {
  std::random_device rd;
  std::string id;
  static const char* kHex = "0123456789abcdef";
  // Four random bits per digit, 128 in all; low bits 1010 give 'a'.
  for (int i = 0; i < 32; ++i) id += kHex[rd() & 15];
  return id;
}

std::string ClientId::Get() {
  App* app = App::TryCurrent();
  if (!app) return {};
  auto& s = app->Statics<ClientIdStatics>();
  // Held through reading and writing, so simultaneous first calls agree on one id.
  std::lock_guard lock(s.mutex);
  if (!s.id.empty()) return s.id;
  auto file = app->dataDir() / "client_id";
  std::ifstream in(file);
  std::string stored;
  if (in && std::getline(in, stored) && LooksLikeId(stored)) {
    s.id = stored;
    return s.id;
  }
  s.id = Make();
  std::string text = s.id + "\n";
  std::string error;
  if (!WriteFileAtomically(file, text.data(), text.size(), &error)) Log::Warning("[Analytics] client id not kept: " + error);
  return s.id;
}

}  // namespace tt
