#pragma once
// Handing a text, a picture or a link to the device's share sheet. This platform has none: a
// share is logged and goes no further.
#include <string>

namespace tt {

class UIShare {
 public:
  static void Share(const std::string& title, const std::string& shareSubject, const std::string& shareMessage,
                    const std::string& filePath, const std::string& fileType, const std::string& shareUrl);
  static void CallSocialShareAdvanced(const std::string& subject, const std::string& message, const std::string& img,
                                      const std::string& url);
};

}  // namespace tt
