#include "gen.hpp"
namespace ag {
void garageJobs(Jobs&) {}
}  // namespace ag
