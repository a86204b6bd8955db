// The C entry points. Handles are numbers handed out by this registry, never
// object addresses, so a stale or foreign handle finds nothing.
#include "vorlen.h"

#include "device.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

using vorlen::Action;
using vorlen::Device;

namespace {

std::mutex registry_mutex;
// Ids start above this base and grow by 0x10, so the first handle is 0x7A3010 and the next
// 0x7A3020; devices and commands draw on this one counter, so no id is ever both a device and a
// command.
std::uint64_t last_id = 0x7A3000;
// Holding a shared_ptr lets a caller keep using a device it fetched even after its registry entry
// has been erased.
std::map<std::uint64_t, std::shared_ptr<Device>> devices;
// Entries are added before a command starts and removed when it ends, fails to start or its device
// closes.
std::map<std::uint64_t, std::uint64_t> commands; // command -> device

// Handles are ids carried in pointer form; nothing is ever dereferenced through them.
void* handle_of(std::uint64_t id)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}

std::uint64_t id_of(void* handle)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// Both callers hold registry_mutex while calling this, which keeps last_id from racing.
std::uint64_t new_id()
{
    last_id += 0x10;
    return last_id;
}

// The device behind a handle, if it is live and this is its thread.
std::shared_ptr<Device> device_of(void* handle, bool any_thread = false)
{
    std::lock_guard lock(registry_mutex);
    const auto it = devices.find(id_of(handle));
    if (it == devices.end())
        return nullptr;
    // With any_thread false, a live handle used from a thread other than the owner gets null,
    // exactly like an unknown one.
    if (!any_thread && it->second->owner() != std::this_thread::get_id())
        return nullptr;
    return it->second;
}

struct CommandRef {
    std::shared_ptr<Device> device;
    Action* action = nullptr;
};

// The mutex is released before device_of, which locks the same std::mutex itself and must not find
// it held by this thread; device_of also applies the owner-thread check, so another thread gets an
// empty ref.
CommandRef command_of(void* handle)
{
    std::uint64_t device_id = 0;
    {
        std::lock_guard lock(registry_mutex);
        const auto it = commands.find(id_of(handle));
        if (it == commands.end())
            return {};
        device_id = it->second;
    }
    auto device = device_of(handle_of(device_id));
    if (!device)
        return {};
    // The device is asked for the action under this id; if it has none, the ref comes back empty.
    Action* a = device->find(id_of(handle));
    return a ? CommandRef{device, a} : CommandRef{};
}

// EndVorlenCommand on a thread other than the device's: asks the owner's
// wait to stop the command. The handle may be the device's, as the command's
// own handle is known only once StartVorlenCommand has returned.
bool stop_from_another_thread(void* handle)
{
    std::shared_ptr<Device> device;
    std::uint64_t command = 0;
    {
        std::lock_guard lock(registry_mutex);
        std::uint64_t device_id = id_of(handle);
        // A command handle is mapped to its device and remembered; a device handle leaves command
        // at 0.
        if (const auto c = commands.find(device_id); c != commands.end()) {
            command = c->first;
            device_id = c->second;
        }
        const auto d = devices.find(device_id);
        if (d == devices.end())
            return false;
        device = d->second;
    }
    // On the owner thread this returns false without asking for a stop, so EndVorlenCommand there
    // with an unknown handle yields 0.
    return device->owner() != std::this_thread::get_id() && device->request_stop(command);
}

// Nothing may unwind into a C caller.
template <typename R, typename F>
R guarded(R fallback, F&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        // Any exception, such as bad_alloc from a map insert, becomes the fallback value.
        return fallback;
    }
}

} // namespace

extern "C" {

void* OpenDevice(int own_address, void* /*parent*/)
{
    return guarded(static_cast<void*>(nullptr), [&]() -> void* {
        std::string error;
        // On failure load_config fills error, which is printed to stderr and turns into a null
        // handle.
        auto config = vorlen::load_config(vorlen::config_path(), error);
        if (!config) {
            std::fprintf(stderr, "vorlen: %s\n", error.c_str());
            return nullptr;
        }
        auto device = std::make_shared<Device>(std::move(*config), own_address);
        std::lock_guard lock(registry_mutex);
        const auto id = new_id();
        devices.emplace(id, std::move(device));
        return handle_of(id);
    });
}

int CloseDevice(void* device)
{
    return guarded(0, [&]() -> int {
        // device_of enforces the owner thread, so another thread cannot close a device.
        std::shared_ptr<Device> d = device_of(device);
        if (!d)
            return 0;
        // d was declared before lock, so it outlives the lock; if it holds the last reference, the
        // Device is destroyed after the mutex is released.
        std::lock_guard lock(registry_mutex);
        devices.erase(id_of(device));
        // Drops every command entry of this device, so its command handles go stale too.
        std::erase_if(commands, [&](const auto& c) { return c.second == id_of(device); });
        return 1;
    });
}

int ConnectPort(void* device, const char* settings)
{
    return guarded(0, [&]() -> int {
        auto d = device_of(device);
        if (!d)
            return 0;
        if (!d->connect(settings)) {
            // Any value of VORLEN_DEBUG, even an empty one, enables the message; otherwise failure
            // is silent.
            if (std::getenv("VORLEN_DEBUG"))
                std::fprintf(stderr, "vorlen: %s\n", d->last_error().c_str());
            return 0;
        }
        return 1;
    });
}

int DisConnectPort(void* device)
{
    return guarded(0, [&]() -> int {
        auto d = device_of(device);
        return d && d->disconnect() ? 1 : 0;
    });
}

int IsConnect(void* device)
{
    return guarded(0, [&]() -> int {
        auto d = device_of(device);
        return d && d->connected() ? 1 : 0;
    });
}

int SetMyAddress(void* device, int address)
{
    return guarded(0, [&]() -> int {
        auto d = device_of(device);
        // The device's int result is passed through as is, unlike the 0/1 mapping of the bool
        // setters.
        return d ? d->set_my_address(address) : 0;
    });
}

int SetWaitTime(void* device, int milliseconds)
{
    return guarded(0, [&]() -> int {
        auto d = device_of(device);
        return d ? d->set_wait_time(milliseconds) : 0;
    });
}

int SetCommKey(void* device, const char* key)
{
    return guarded(0, [&]() -> int {
        auto d = device_of(device);
        return d && d->set_comm_key(key) ? 1 : 0;
    });
}

int SetInnerCode(void* device, int on)
{
    return guarded(0, [&]() -> int {
        auto d = device_of(device);
        return d ? d->set_inner_code(on) : 0;
    });
}

int SetInnerCmd(void* device, int on)
{
    return guarded(0, [&]() -> int {
        auto d = device_of(device);
        return d ? d->set_inner_cmd(on) : 0;
    });
}

int SetAddLog(void* device, int on)
{
    return guarded(0, [&]() -> int {
        auto d = device_of(device);
        return d && d->set_add_log(on) ? 1 : 0;
    });
}

void* StartVorlenCommand(void* device, int terminal, int code, void* parameters, int user)
{
    return guarded(static_cast<void*>(nullptr), [&]() -> void* {
        auto d = device_of(device);
        if (!d)
            return nullptr;
        std::uint64_t id;
        {
            // Listed before the wait, so that another thread can stop it.
            std::lock_guard lock(registry_mutex);
            id = new_id();
            commands.emplace(id, id_of(device));
        }
        if (d->start(id, terminal, code, parameters, user))
            return handle_of(id);
        std::lock_guard lock(registry_mutex);
        // A refused start removes the entry again, so the id never becomes a usable handle.
        commands.erase(id);
        return nullptr;
    });
}

int GetCmdResult(void* command)
{
    return guarded(int(VORLEN_BAD_HANDLE), [&]() -> int {
        const auto c = command_of(command);
        // A stale handle and an exception both yield VORLEN_BAD_HANDLE, -1.
        return c.action ? c.device->result_of(*c.action) : VORLEN_BAD_HANDLE;
    });
}

int GetSizeOfData(void* command)
{
    return guarded(0, [&]() -> int {
        const auto c = command_of(command);
        // 0 is returned both for a bad handle and for a command with no data.
        return c.action ? static_cast<int>(c.action->data.size()) : 0;
    });
}

int GetData(void* command, void* buffer, int size)
{
    return guarded(0, [&]() -> int {
        const auto c = command_of(command);
        // size must equal the data size exactly: with 40 bytes of data, size 40 copies and size 80
        // returns 0 without writing.
        if (!c.action || !buffer || size < 0 || static_cast<std::size_t>(size) != c.action->data.size())
            return 0;
        if (!c.action->data.empty()) // an empty vector may hold no pointer at all
            std::memcpy(buffer, c.action->data.data(), c.action->data.size());
        return 1;
    });
}

int EndVorlenCommand(void* command)
{
    return guarded(0, [&]() -> int {
        const auto c = command_of(command);
        // Any handle command_of rejects, including a device handle, is tried as a stop request,
        // which succeeds only off the owner thread.
        if (!c.action)
            return stop_from_another_thread(command) ? 1 : 0;
        {
            std::lock_guard lock(registry_mutex);
            // After this erase, a stop request with this handle finds neither map entry, since
            // command ids are never device ids, and returns false.
            commands.erase(id_of(command));
        }
        c.device->end(id_of(command));
        return 1;
    });
}

int RecvEdition(char* buffer)
{
    return guarded(0, [&]() -> int {
        if (!buffer)
            return 0;
        // Writes exactly seven bytes and no terminating zero, so the buffer must hold at least
        // seven.
        std::memcpy(buffer, "<04.10>", 7);
        return 1;
    });
}

int SendFrame(void* device, const char* hex)
{
    return guarded(0, [&]() -> int {
        auto d = device_of(device);
        return d && d->send_frame(hex) ? 1 : 0;
    });
}

int RecvStream(void* device, char* buffer)
{
    return guarded(0, [&]() -> int {
        // any_thread is true here, so the trace readers accept calls from any thread.
        auto d = device_of(device, true);
        return d && d->recv_stream(buffer) ? 1 : 0;
    });
}

int RecvHDLC(void* device, char* buffer)
{
    return guarded(0, [&]() -> int {
        auto d = device_of(device, true);
        return d && d->recv_hdlc(buffer) ? 1 : 0;
    });
}

int ClearRecvStr(void* device)
{
    return guarded(0, [&]() -> int {
        auto d = device_of(device, true);
        if (!d)
            return 0;
        d->clear_received();
        return 1;
    });
}

} // extern "C"
