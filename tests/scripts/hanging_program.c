/* A test program that never ends and ignores the polite request to stop: scripts/test-shuffled
 * has to end it by itself. It prints its process number first, so that its test can see it gone. */
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

int main(void) {
  signal(SIGTERM, SIG_IGN);
  printf("hanging program %ld\n", (long)getpid());
  fflush(stdout);
  for (;;) pause();
}
