// kocka in a web page: the game on the page's terminal emulator, the
// position files in the browser's storage. The page calls kocka_play for
// each run and gets its exit status.

#include "console/console.hpp"
#include "cube/random_source.hpp"
#include "save/stored_file_system.hpp"
#include "ui/game.hpp"
#include "ui/menus.hpp"
#include "web/page_device.hpp"
#include "web/page_run.hpp"
#include "web/page_store.hpp"

// The name is the one the page calls, exported by the link (web/page.cmake).
extern "C" int kocka_play() {  // NOLINT(readability-identifier-naming)
  kocka::PageDevice page;
  return kocka::RunOnPage(page, [](kocka::Console& console) {
    kocka::TimeSeededRandom random;
    kocka::StoredFileSystem files({
        .lock =
            [](kocka::FileSystem::LockKind kind) {
              return kocka::LockPageStore(kind == kocka::FileSystem::LockKind::Exclusive);
            },
        .unlock = kocka::UnlockPageStore,
        .read = kocka::ReadPageStore,
        .write = kocka::WritePageStore,
    });
    kocka::Game game(console, random, files);
    return kocka::RunProgram(game);
  });
}
