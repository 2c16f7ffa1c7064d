#pragma once
// The feedback mail: a mailto: link to the support address carrying the player's note, the build
// and the device. Every field is percent-escaped, so no text can end its field or add a header.
#include <string>

namespace tt {

struct DeviceInfo;

class UIFeedbackMail {
 public:
  // Every byte but letters, digits and "-_.~" as %XX (a blank as %20).
  static std::string EscapeField(const std::string& text);
  static std::string Subject();
  static std::string Body(const std::string& data, const DeviceInfo& device, const std::string& versionDetail);
  // Empty (and logged) when `to` is not a plain address; a cc that is not one is left out.
  static std::string Url(const std::string& to, std::string cc, const std::string& data, const DeviceInfo& device,
                         const std::string& versionDetail);
};

// A plain e-mail address (local@domain, no blanks or URL delimiters).
bool IsPlainEmailAddress(const std::string& address);

}  // namespace tt
