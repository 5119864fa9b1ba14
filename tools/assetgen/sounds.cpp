#include "gen.hpp"
namespace ag {
void soundJobs(Jobs&) {}
}  // namespace ag
