/*
 * Picks the window module's path from the executable's folder, loads it and has its entry point
 * build the window; a failed load or lookup returns the reason instead.
 */
#include <dlfcn.h>

#include <filesystem>

#include "host/window.h"

#ifndef EQUIPOT_WINDOW_MODULE_DIR
// An executable in /usr/bin gives /usr/lib/equipot once normalized.
#define EQUIPOT_WINDOW_MODULE_DIR "../lib/equipot"
#endif

namespace host {

LoadedWindow LoadWindow(const WindowRequest& request, const std::string& executable_dir) {
  namespace fs = std::filesystem;
#ifdef EQUIPOT_NO_WINDOW
  (void)request;
  (void)executable_dir;
  return {nullptr, "this equipot was built without a window (EQUIPOT_WINDOW=OFF)"};
#else
  const fs::path dir(executable_dir);
  const fs::path installed = dir / EQUIPOT_WINDOW_MODULE_DIR / kWindowModuleName;
  const fs::path built = dir / kWindowModuleName;
  std::error_code ec;
  // With neither file present the installed path is tried, so dlopen's error names that one; ec
  // keeps exists from throwing.
  const fs::path path = fs::exists(installed, ec) || !fs::exists(built, ec) ? installed : built;
  // The module is never unloaded: the window's code runs to the process's end.
  void* module = dlopen(path.lexically_normal().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return {nullptr, dlerror()};
  auto create = reinterpret_cast<CreateWindowFunction>(dlsym(module, kCreateWindowSymbol));
  if (!create) return {nullptr, dlerror()};
  return {std::unique_ptr<Window>(create(request)), {}};
#endif
}

}  // namespace host
