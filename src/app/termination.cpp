#include "app/termination.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tav {
namespace {

// The handler may only do what is safe in a signal handler: it writes one byte, which the
// event loop then reads.
int g_pipe[2] = {-1, -1};

void wake(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto n = ::write(g_pipe[0], &byte, 1);
  errno = saved;
}

struct Handler {
  QPointer<QObject> context;
  std::function<void()> end;
};

Handler& handler() {
  static Handler h;
  return h;
}

}  // namespace

void onTermination(QObject* context, std::function<void()> end) {
  handler() = {context, std::move(end)};
  if (g_pipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char bytes[16];
    while (::read(g_pipe[1], bytes, sizeof bytes) > 0) {
    }
    if (handler().context && handler().end) handler().end();
  });
  struct sigaction action{};
  action.sa_handler = wake;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace tav
