// The page's entry: the same program as the desktop's, on the web backend.
#include <cstdio>
#include <exception>
#include <string>

#include "Application.h"
#include "LanguageChoice.h"
#include "PageCalls.h"
#include "ProgramBody.h"
#include "Translate.h"
#include "WebBackend.h"

namespace {

std::string BrowserLanguages() {
  std::string text(64, '\0');
  const std::int32_t length =
      porumina_page_languages(text.data(), static_cast<std::int32_t>(text.size()));
  if (length >= static_cast<std::int32_t>(text.size())) {
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
    porumina_page_languages(text.data(), static_cast<std::int32_t>(text.size()));
  }
  text.resize(static_cast<std::size_t>(length));
  return text;
}

} // namespace

int main() {
  try {
    // The player's language comes from the browser, not from an environment. The catalogues lie
    // in the page's bundle where an installed program would find them.
    InitTranslationIn(ChooseLanguage(BrowserLanguages(), SplitNames(PORUMINA_LANGUAGES)));
    const int status = RunProgram(CreateWebBackend, ProgramBody);
    ShowPageEnded(status);
    return status;
  } catch (const std::exception& error) {
    // RunProgram reports its own errors; only the choice of language can get here.
    std::fprintf(stderr, "porumina: %s\n", error.what());
    ShowPageEnded(1);
    return 1;
  }
}
