#include "gen.hpp"
namespace ag {
void station3Jobs(Jobs&) {}
}  // namespace ag
