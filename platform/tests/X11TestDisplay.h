// A private X server for a test: starts Xvfb on a free display, points
// DISPLAY at it, drives the pointer and keyboard with xdotool, takes
// screenshots of a window with xwd and reads them back. Everything it
// starts it stops again.
#ifndef ZU_PLATFORM_TESTS_X11_TEST_DISPLAY_H
#define ZU_PLATFORM_TESTS_X11_TEST_DISPLAY_H

#include <X11Display.h>

#include <GraphicsDefs.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace x11test {

// The full path of a program on PATH ("" when there is none).
inline std::string FindProgram(const char* name)
{
  const char* path = getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos)
      end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "";
}

// Runs a program with the arguments and waits for it; its exit status, or
// -1 when it could not be started. Standard output goes to `output` when
// given.
inline int Run(const std::vector<std::string>& args, const std::string& output = "")
{
  std::vector<char*> argv;
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty())
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts a program with the arguments without waiting for it (-1 when it
// could not be started); Wait collects its exit status.
inline pid_t Start(const std::vector<std::string>& args)
{
  std::vector<char*> argv;
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return -1;
  return pid;
}

inline int Wait(pid_t pid)
{
  int status = 0;
  if (pid <= 0)
    return -1;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A screenshot: width times height colours, row by row.
struct Picture {
  int32 width = 0;
  int32 height = 0;
  std::vector<rgb_color> pixels;

  rgb_color At(int32 x, int32 y) const
  {
    if (x < 0 || y < 0 || x >= width || y >= height)
      return make_color(0, 0, 0, 0);
    return pixels[static_cast<size_t>(y) * width + x];
  }
};

// Reads an XWD file of a true-colour image; false for anything else.
inline bool ReadXwd(const std::string& path, Picture* picture)
{
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr)
    return false;
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  fclose(file);
  auto card = [&](size_t index) -> uint32_t {
    size_t at = index * 4;
    if (at + 4 > bytes.size())
      return 0;
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) |
           (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
  };
  if (bytes.size() < 100 || card(1) != 7 || card(2) != 2 /* ZPixmap */)
    return false;
  const uint32_t headerSize = card(0);
  const uint32_t width = card(4);
  const uint32_t height = card(5);
  const uint32_t byteOrder = card(7);
  const uint32_t bitsPerPixel = card(11);
  const uint32_t bytesPerLine = card(12);
  const uint32_t masks[3] = {card(14), card(15), card(16)};
  const uint32_t colors = card(19);
  if ((bitsPerPixel != 32 && bitsPerPixel != 16) || width == 0 || height == 0 || width > 10000 ||
      height > 10000)
    return false;
  const uint32_t pixelBytes = bitsPerPixel / 8;
  const size_t data = size_t(headerSize) + size_t(colors) * 12;
  if (data + size_t(bytesPerLine) * height > bytes.size() || bytesPerLine < width * pixelBytes)
    return false;
  picture->width = static_cast<int32>(width);
  picture->height = static_cast<int32>(height);
  picture->pixels.assign(size_t(width) * height, make_color(0, 0, 0, 0));
  auto channel = [](uint32_t pixel, uint32_t mask) -> uint8 {
    if (mask == 0)
      return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
      shift++;
    uint32_t max = mask >> shift;
    return static_cast<uint8>(((pixel & mask) >> shift) * 255 / max);
  };
  for (uint32_t y = 0; y < height; y++) {
    const uint8_t* row = bytes.data() + data + size_t(y) * bytesPerLine;
    for (uint32_t x = 0; x < width; x++) {
      const uint8_t* p = row + x * pixelBytes;
      uint32_t pixel = 0;
      for (uint32_t i = 0; i < pixelBytes; i++)
        pixel |= uint32_t(p[i]) << (8 * (byteOrder == 0 ? i : pixelBytes - 1 - i));
      picture->pixels[size_t(y) * width + x] =
        make_color(channel(pixel, masks[0]), channel(pixel, masks[1]), channel(pixel, masks[2]));
    }
  }
  return true;
}

// Sends the window the message a window manager sends for its close box
// (WM_DELETE_WINDOW), from a connection of its own.
bool SendCloseRequest(const std::string& display, unsigned long window);

// Whether the window is one that window managers leave alone (no frame,
// placed where it asks), as a menu that pops up must be.
bool PlacedWithoutManager(const std::string& display, unsigned long window);

// The cursor the display shows now, as a text that differs between cursors
// ("" when the display cannot tell, without the XFIXES extension).
std::string DisplayedCursor(const std::string& display);

class Server {
public:
  Server() = default;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server() { Stop(); }

  // Why the server cannot run here ("" when it can).
  static std::string Missing()
  {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
      if (FindProgram(tool).empty())
        return std::string(tool) + " is not installed";
    }
    return "";
  }

  // Starts Xvfb on a display it picks itself, with the colour depth given,
  // and sets DISPLAY to it. The server ends by itself once its last client
  // has gone, so that a test that dies leaves no server behind.
  bool Start(int depth = 24)
  {
    const char* old = getenv("DISPLAY");
    fOldDisplay = old != nullptr ? old : "";
    fHadDisplay = old != nullptr;
    const char* base = getenv("TMPDIR");
    fDir = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zu-x11-XXXXXX";
    if (mkdtemp(&fDir[0]) == nullptr) {
      fDir.clear();
      return false;
    }
    int fds[2];
    if (pipe(fds) != 0)
      return false;
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0",
                                      "1024x768x" + std::to_string(depth),
                                      "-nolisten", "tcp", "-terminate"};
    std::vector<char*> argv;
    for (std::string& arg : args)
      argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&fPid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      fPid = -1;
      close(fds[0]);
      return false;
    }
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd readable{fds[0], POLLIN, 0};
    while (poll(&readable, 1, 10000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n')
        break;
      number += c;
    }
    close(fds[0]);
    if (number.empty())
      return false;
    fDisplay = ":" + number;
    setenv("DISPLAY", fDisplay.c_str(), 1);
    return true;
  }

  void Stop()
  {
    be_private::x11::CloseDisplay();
    if (fPid > 0 || fKilled > 0) {
      if (fPid > 0) {
        kill(fPid, SIGTERM);
        Wait(fPid);
      } else {
        // A killed server leaves its lock and socket behind.
        const std::string number = fDisplay.substr(1);
        unlink(("/tmp/.X" + number + "-lock").c_str());
        unlink(("/tmp/.X11-unix/X" + number).c_str());
      }
      fPid = -1;
      fKilled = -1;
      if (fHadDisplay)
        setenv("DISPLAY", fOldDisplay.c_str(), 1);
      else
        unsetenv("DISPLAY");
    }
    if (!fDir.empty()) {
      Run({"rm", "-rf", fDir});
      fDir.clear();
    }
  }

  // Ends the X server under the program's feet (DISPLAY stays set).
  void Kill()
  {
    if (fPid > 0) {
      kill(fPid, SIGKILL);
      Wait(fPid);
      fKilled = fPid;
      fPid = -1;
    }
  }

  const std::string& Display() const { return fDisplay; }

  // Runs xdotool with the arguments; true when it succeeded.
  bool Xdotool(const std::vector<std::string>& args) const
  {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return Run(all) == 0;
  }

  // What xdotool prints for the arguments ("" when it fails).
  std::string XdotoolOutput(const std::vector<std::string>& args) const
  {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    const std::string path = fDir + "/xdotool.out";
    if (Run(all, path) != 0)
      return "";
    FILE* file = fopen(path.c_str(), "r");
    if (file == nullptr)
      return "";
    std::string text;
    char buffer[256];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
      text.append(buffer, got);
    fclose(file);
    return text;
  }

  // Handles the display's events until the condition holds (true) or a few
  // seconds have passed (false). The events come from another process, so
  // this waits on the real clock.
  bool PumpUntil(const std::function<bool()>& condition, int milliseconds = 5000) const
  {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (true) {
      be_private::x11::HandleEvents(20000);
      if (condition())
        return true;
      if (std::chrono::steady_clock::now() > deadline)
        return false;
    }
  }

  // Handles events for a short while (to let what is in flight arrive).
  void Pump(int milliseconds = 200) const
  {
    PumpUntil([] { return false; }, milliseconds);
  }

  // A screenshot of the X window, read back from xwd's file.
  bool Screenshot(unsigned long window, Picture* picture) const
  {
    std::string path = fDir + "/shot.xwd";
    char id[32];
    snprintf(id, sizeof id, "0x%lx", window);
    if (Run({"xwd", "-silent", "-id", id, "-out", path}) != 0)
      return false;
    return ReadXwd(path, picture);
  }

  const std::string& Dir() const { return fDir; }

private:
  pid_t fPid = -1;
  pid_t fKilled = -1;
  std::string fDisplay;
  std::string fOldDisplay;
  bool fHadDisplay = false;
  std::string fDir;
};

inline std::string Id(unsigned long window)
{
  char id[32];
  snprintf(id, sizeof id, "%lu", window);
  return id;
}

}  // namespace x11test

#endif
