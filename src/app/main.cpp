// sievebench: times 50,000 passes of a Sieve of Eratosthenes over 0..50,000
// and waits for a typed line. It takes no arguments and reads no settings.
#include "app/program.h"

int main() { RunProgram(); }
