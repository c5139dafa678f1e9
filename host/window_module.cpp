// equipot-window.so: the window, loaded by the program when it wants one.
#include <string_view>
#include <type_traits>

#include "host/sdl_window.h"

extern "C" __attribute__((visibility("default"))) host::Window* equipot_create_window(
    const host::WindowRequest& request) {
  return new host::SdlWindow(request);
}

static_assert(std::string_view(host::kCreateWindowSymbol) == "equipot_create_window");
static_assert(std::is_same_v<decltype(&equipot_create_window), host::CreateWindowFunction>);
