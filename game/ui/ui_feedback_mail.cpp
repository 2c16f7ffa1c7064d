/*
 * Builds the mailto: link that opens a ready-filled feedback message. Url checks both addresses
 * first, then joins them with the subject and body, which Subject and Body return already escaped.
 * Nothing is stored between calls.
 */
#include "game/ui/ui_feedback_mail.h"

#include <cctype>

#include "engine/core/log.h"
#include "engine/platform/device_info.h"
#include "game/game_info.h"

namespace tt {

std::string UIFeedbackMail::EscapeField(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // The unsigned type keeps isalnum within its valid range and the shift below within 0 to 15, so
  // UTF-8 text works byte by byte: "é" is C3 A9 and becomes "%C3%A9".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += "%20";  // a form escape would give "+", which mail clients keep as a plus
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool IsPlainEmailAddress(const std::string& address) {
  auto at = address.find('@');
  if (at == std::string::npos || at == 0 || at + 1 >= address.size() || address.find('@', at + 1) != std::string::npos)
    return false;
  // The accepted characters leave out '?', '&' and '%', which is why Url can insert a checked
  // address without escaping it.
  for (unsigned char c : address) {
    bool ok = std::isalnum(c) || c == '@' || c == '.' || c == '-' || c == '_' || c == '+';
    if (!ok) return false;
  }
  return address.back() != '.';
}

std::string UIFeedbackMail::Subject() { return EscapeField("Feedback from " + GameTitle()); }

std::string UIFeedbackMail::Body(const std::string& data, const DeviceInfo& d, const std::string& versionDetail) {
  std::string body = "Please enter your message here\n\n\n\n\n" + data + "!!! Please DO NOT modify this: \n" +
                     versionDetail + "\nDevice Model: " + d.deviceModel +
                     "\nSystem Memory: " + std::to_string(d.systemMemorySize) +
                     "\nGraphics Memory: " + std::to_string(d.graphicsMemorySize) +
                     "\nGraphics Name: " + d.graphicsDeviceName + "\nGraphics Vendor: " + d.graphicsDeviceVendor +
                     "\nGraphics Version: " + d.graphicsDeviceVersion;
  // The whole text is escaped once, here, turning each line break into "%0A". Callers must pass
  // raw text, because an already escaped "%20" would become "%2520".
  return EscapeField(body);
}

std::string UIFeedbackMail::Url(const std::string& to, std::string cc, const std::string& data, const DeviceInfo& device,
                                const std::string& versionDetail) {
  if (!IsPlainEmailAddress(to)) {
    Log::Error("[UIManager] Feedback: the support address is not a plain e-mail address: '" + to + "'");
    return "";
  }
  if (!cc.empty() && !IsPlainEmailAddress(cc)) {
    Log::Warning("[UIManager] Feedback: the copy address is not a plain e-mail address and is left out");
    cc.clear();
  }
  std::string url = "mailto:" + to + "?";
  if (!cc.empty()) url += "cc=" + cc + "&";
  url += "subject=" + Subject() + "&body=" + Body(data, device, versionDetail);
  return url;
}

}  // namespace tt
