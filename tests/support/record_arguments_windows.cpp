// A stand-in for a browser in the Windows link tests: writes the arguments it was started with,
// as the C runtime reads them back from its command line, one a line, to the file that the
// GP_RECORD_ARGUMENTS variable names, and then moves it into place whole.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* file = std::getenv("GP_RECORD_ARGUMENTS");
  if (!file) return 2;
  std::string part = std::string(file) + ".part";
  FILE* out = std::fopen(part.c_str(), "wb");
  if (!out) return 1;
  for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  std::fclose(out);
  return std::rename(part.c_str(), file) == 0 ? 0 : 1;
}
