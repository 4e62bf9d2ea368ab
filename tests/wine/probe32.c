/* Tells whether this kernel runs 32-bit code in a 64-bit process, as Wine's WoW64 mode
 * needs for a PE32: a child switches to the 32-bit user code segment by a far return,
 * runs one instruction there and comes back to the 64-bit one. Some kernels refuse the
 * 32-bit segment and the child dies of a fault instead. A child first makes the same
 * round trip through the 64-bit segment, so that a fault of the probe's own making is
 * never taken for a kernel that refuses 32-bit code.
 * Exit code: 0 it runs, 1 it does not, 2 the probe itself could not run. */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

/* The stack pointer is saved here while the 32-bit code runs on a stack below 4 GB. */
static uint64_t saved_rsp __attribute__((used));

static uint32_t run_32bit_code(void* low_stack_top) {
  uint32_t seen;
  __asm__ volatile(
      "movq %%rsp, saved_rsp(%%rip)\n\t"
      "movq %1, %%rsp\n\t"
      "pushq $0x23\n\t" /* __USER32_CS */
      "pushq $1f\n\t"
      "lretq\n\t"
      ".code32\n"
      "1:\n\t"
      "movl $0x32, %%eax\n\t"
      "pushl $0x33\n\t" /* __USER_CS */
      "pushl $2f\n\t"
      "lretl\n\t"
      ".code64\n"
      "2:\n\t"
      "movq saved_rsp(%%rip), %%rsp\n\t"
      "movl %%eax, %0\n\t"
      : "=r"(seen)
      : "r"(low_stack_top)
      : "rax", "memory");
  return seen;
}

/* The same round trip through the 64-bit segment, which every x86-64 kernel runs. */
static uint32_t run_64bit_round_trip(void* low_stack_top) {
  uint32_t seen;
  __asm__ volatile(
      "movq %%rsp, saved_rsp(%%rip)\n\t"
      "movq %1, %%rsp\n\t"
      "pushq $0x33\n\t"
      "pushq $1f\n\t"
      "lretq\n\t"
      "1:\n\t"
      "movl $0x64, %%eax\n\t"
      "pushq $0x33\n\t"
      "pushq $2f\n\t"
      "lretq\n\t"
      "2:\n\t"
      "movq saved_rsp(%%rip), %%rsp\n\t"
      "movl %%eax, %0\n\t"
      : "=r"(seen)
      : "r"(low_stack_top)
      : "rax", "memory");
  return seen;
}

/* Runs one round trip in a child: 0 it came back with the value, 1 a signal ended it,
 * 2 anything else. */
static int in_child(uint32_t (*trip)(void*), uint32_t expected, void* low_stack_top) {
  pid_t child = fork();
  if (child < 0) {
    perror("probe32: fork");
    return 2;
  }
  if (child == 0) _exit(trip(low_stack_top) == expected ? 0 : 3);
  int status = 0;
  if (waitpid(child, &status, 0) != child) {
    perror("probe32: waitpid");
    return 2;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  return WIFSIGNALED(status) ? 1 : 2;
}

int main(void) {
  void* stack =
      mmap(NULL, 65536, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (stack == MAP_FAILED) {
    perror("probe32: mmap");
    return 2;
  }
  void* top = (char*)stack + 65536 - 16;
  if (in_child(run_64bit_round_trip, 0x64, top) != 0) {
    fprintf(stderr, "probe32: the round trip through the 64-bit segment failed\n");
    return 2;
  }
  int result = in_child(run_32bit_code, 0x32, top);
  if (result == 2) fprintf(stderr, "probe32: the 32-bit code did not come back as it should\n");
  return result;
}
