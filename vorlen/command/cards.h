#pragma once

#include "commands.h"
#include "params.h"

namespace vorlen {

// Card records between the host's blocks and the bus (after the code byte).
bool valid_card_subtype(int subtype);
std::size_t card_block_size(int subtype);
std::optional<Bytes> encode_card(const Params& block, const Context& ctx);
Outcome decode_card(int subtype, const Bytes& reply, const Context& ctx);

} // namespace vorlen
