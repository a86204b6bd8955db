/*
 * Runs at most one host command at a time as a state machine. start() turns the plan from
 * build_plan into a queued Action with its first request; tick() moves each action through
 * sending, waiting for the link, waiting for a reply, pausing, retrying or the next transfer
 * block; on_frame() hands incoming frames to the action awaiting them. Actions stay queued after
 * reaching kDone and are erased only once aborted. Result 10 means no request was confirmed sent,
 * 5 a timeout or stop, 8 a completed transfer.
 */
#include "engine.h"

#include "codec.h"
#include "comm_log.h"

namespace vorlen {

Context Engine::context()
{
    // Built fresh for each plan and decode, so the local time and both switches are current.
    Context ctx{config_, inner_code_, inner_cmd_, clock_.local_now().tm};
    return ctx;
}

void Engine::compose(Action& a, const Step& step)
{
    // Destination (broadcast address when the plan says so), own address, the 8 key bytes, the
    // command code, then the step data.
    a.request.clear();
    put_u16(a.request, a.broadcast ? kBroadcast : a.terminal);
    put_u16(a.request, own_);
    a.request.insert(a.request.end(), key_.begin(), key_.end());
    a.request.push_back(static_cast<std::uint8_t>(a.code));
    a.request.insert(a.request.end(), step.data.begin(), step.data.end());
    a.expects_reply = step.expects_reply;
    log_.log(a.code, kLogCodeDown, a.terminal);
}

Action* Engine::start(std::uint64_t id, int terminal, int code, const void* parameters, int user, int wait_ms,
                      std::string& why)
{
    if (busy()) {
        why = "another command is still pending";
        return nullptr;
    }
    auto plan = build_plan(code, parameters, context(), why);
    if (!plan)
        return nullptr;
    auto a = std::make_unique<Action>();
    a->id = id;
    a->terminal = static_cast<std::uint16_t>(terminal);
    a->code = code;
    a->user = user;
    a->broadcast = plan->broadcast;
    a->subtype = plan->subtype;
    a->tries = plan->tries;
    a->pause_ms = plan->pause_ms;
    a->wait_ms = wait_ms;
    a->transfer = std::move(plan->transfer);
    compose(*a, plan->first);
    // Filled before any reply, so the host sees a count of 0 and empty slots from the start.
    if (code == 4)
        publish_search(*a);
    actions_.push_back(std::move(a));
    return actions_.back().get();
}

Action* Engine::find(std::uint64_t id)
{
    for (auto& a : actions_)
        if (a->id == id)
            return a.get();
    return nullptr;
}

int Engine::result_of(const Action& a) const
{
    // Nothing confirmed sent: the link status is not consulted.
    if (a.result == 10)
        return 10;
    // Once a reply has been decoded it speaks for the command; a later stray
    // frame does not turn a success into a failure.
    if (!a.decoded) {
        // Before any reply was decoded, a link status other than sent or good is reported instead
        // of the action's own result.
        const int status = link_.status();
        if (status != kStatusSent && status != kStatusGood)
            return status;
    }
    return a.result;
}

void Engine::time_out(Action& a)
{
    a.result = 5;
    a.next = kNoNextStep;
    a.state = kTimedOut;
}

void Engine::tick()
{
    const std::int64_t now = clock_.now_ms();
    for (auto it = actions_.begin(); it != actions_.end();) {
        // Erased one tick after kDone saw the abort.
        if ((*it)->state == kRelease) {
            it = actions_.erase(it);
            continue;
        }
        step(**it, now);
        ++it;
    }
}

void Engine::step(Action& a, std::int64_t now)
{
    switch (a.state) {
    case kSend:
        if (a.abort) {
            // Stopped before this request went out: 10 while nothing was
            // sent, else unfinished like a wait cut short.
            if (a.result != 10)
                a.result = 5;
            a.state = kDone;
            break;
        }
        // Stale input is purged so an earlier reply is not taken for this one.
        link_.purge();
        a.sent = link_.send(a.request);
        a.mark = now;
        // Each send uses one try; with the plan's default of 1 there is no resend after a timeout.
        --a.tries;
        a.state = kWaitSent;
        break;
    case kWaitSent:
        if (a.abort || now - a.mark >= a.wait_ms) {
            time_out(a);
        } else if (a.sent && link_.ready()) {
            // Moves from 10 to 0 only once the link reports the request out.
            if (a.result == 10)
                a.result = 0;
            if (a.expects_reply) {
                a.state = kWaitReply;
            } else {
                // A transfer step without reply goes straight on.
                if (a.transfer)
                    a.next = kNextStep;
                a.state = kPause;
                a.mark = now;
            }
        }
        break;
    case kWaitReply:
        // A stop ends the wait as if its time had run out.
        if (a.abort || now - a.mark >= a.wait_ms)
            time_out(a);
        break;
    case kPause:
        if (now - a.mark < a.pause_ms)
            break;
        if (a.next == kNextStep) {
            a.next = kNoNextStep;
            const auto next = a.transfer->next_step();
            if (!next) {
                a.result = 8; // everything sent and acknowledged
                a.state = kDone;
            } else if (a.abort) {
                a.result = 5; // stopped with blocks still to send
                a.state = kDone;
            } else {
                compose(a, *next);
                // Each transfer block gets up to three sends.
                a.tries = 3;
                a.state = kSend;
            }
        } else {
            // A Done or Stop reply set tries to 0, so it ends here; after a timeout with tries
            // left, the same request is sent again.
            a.state = a.tries > 0 && !a.abort ? kSend : kDone;
        }
        break;
    case kTimedOut:
        // Restarts the pause timer, so a retry follows pause_ms after the timeout.
        a.mark = now;
        a.state = kPause;
        break;
    case kDone:
        a.done = true;
        // Without abort the action stays in kDone and the engine stays busy until end() aborts it.
        if (a.abort)
            a.state = kRelease;
        break;
    default:
        break;
    }
}

void Engine::on_frame(const Frame& frame)
{
    log_.log(255, kLogRecvUp, 0xFFFF);
    for (auto& p : actions_) {
        Action& a = *p;
        // Only the first action still in progress sees the frame.
        if (a.state == kDone || a.state == kRelease)
            continue;
        if (!a.expects_reply) {
            // Transfers ignore chatter between their silent steps.
            if (!a.transfer)
                a.result = 2;
            continue;
        }
        accept(a, frame);
        return;
    }
}

void Engine::accept(Action& a, const Frame& frame)
{
    // Only a reply to the request in flight, from the terminal it went to
    // (any terminal when it went to all): a late answer to an earlier try
    // must not complete a later block.
    if (a.state != kWaitSent && a.state != kWaitReply)
        return;
    if (!a.broadcast && a.terminal != kBroadcast && frame.source != a.terminal)
        return;
    a.reply = frame.payload;
    log_.log(frame.payload.empty() ? 0 : frame.payload[0], kLogDecodeUp, frame.source);
    const Outcome out = a.transfer ? a.transfer->on_reply(frame.payload)
                                   : decode_reply(a.code, a.subtype, frame.source, frame.payload, context());
    a.decoded = true;
    const std::int64_t now = clock_.now_ms();
    switch (out.next) {
    case Next::Wait:
        // Each two-byte search reply adds one terminal address, up to 256; the state stays
        // kWaitReply with mark unchanged, so listening ends when the wait counted from sending
        // runs out.
        if (out.data.size() == 2 && a.found.size() < kSearchSlots) {
            a.found.push_back(static_cast<std::uint16_t>(get_u16(out.data.data())));
            publish_search(a);
        }
        a.state = kWaitReply;
        return;
    case Next::Continue:
        a.result = out.result;
        a.next = kNextStep;
        break;
    case Next::Done:
    case Next::Stop:
        a.result = out.result;
        a.data = out.data;
        // tries 0 prevents a resend when the pause ends.
        a.tries = 0;
        break;
    }
    a.state = kPause;
    a.mark = now;
}

void Engine::publish_search(Action& a)
{
    a.data.clear();
    // Rewritten whole each time: the count, then kSearchSlots entries, unused ones 0.
    put_int(a.data, static_cast<std::int32_t>(a.found.size()));
    for (std::size_t i = 0; i < kSearchSlots; ++i)
        put_int(a.data, i < a.found.size() ? a.found[i] : 0);
}

} // namespace vorlen
