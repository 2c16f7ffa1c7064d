// contentcheck: checks the game's content as the build made it, printing one line per fault.
//   contentcheck --source DIR --catalog BUILD/content/catalog.json
#include <cstdio>
#include <string>

#include "tools/contentcheck/content_check.h"

// Turns the two command-line paths into a ContentCheck, runs it and reports: faults go to stderr,
// the line of totals to stdout. The exit code is 0 without faults, 1 with faults and 2 for wrong
// arguments.
int main(int argc, char** argv) {
  std::string source, catalog;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--source") source = argv[i + 1];
    else if (a == "--catalog") catalog = argv[i + 1];
    else source.clear(), i = argc;
  }
  // Options come in pairs, so argc is odd once the program name is counted; an even count means an
  // option without its value. An unknown option also ends here, because it emptied source.
  if (source.empty() || catalog.empty() || argc % 2 == 0) {
    std::fputs("usage: contentcheck --source DIR --catalog CATALOG.json\n", stderr);
    return 2;
  }
  tt::ContentCheck check(source, catalog);
  auto faults = check.Run();
  for (const auto& f : faults) std::fprintf(stderr, "%s\n", f.Text().c_str());
  const auto& t = check.totals();
  std::printf("contentcheck: %d story levels, %d drag levels, %d premium stories (%d levels), %d items, %d wedges, %d languages: %zu fault%s\n",
              t.storyLevels, t.dragLevels, t.premiumStories, t.premiumLevels, t.items, t.wedges, t.languages, faults.size(),
              faults.size() == 1 ? "" : "s");
  return faults.empty() ? 0 : 1;
}
