/*
 * Lets an engine service take either a connection or the data module.
 */
#include "engine/data/AccountSetRef.h"

#include "engine/data/Tdm.h"

namespace qm::data {

AccountSetRef::AccountSetRef(Tdm& dm) : connection_(&dm.fdCon()) {}

}  // namespace qm::data
