/*
 * Wraps one Winsock UDP socket together with a hidden message-only window. Open creates both and
 * asks Winsock to post kSocketMessage to the window when data arrives, and WindowProc finds the
 * object through the window's user data and runs Drain. Drain reads datagrams for up to batchMs,
 * decodes each one and passes it to the receiver, then hands over to Continue. Continue either
 * posts another notice or, when input, timer or paint messages are waiting, sets the resume timer
 * and raises waiting_, so notices are ignored until that timer fires. Bind and Send both call Open
 * first, so whichever runs first creates the socket.
 */
#include "sorvane/sync/sync_socket.h"

#include <ws2tcpip.h>

#include <vector>

#include "sorvane/sync/protocol.h"
#include "sorvane/sync/wire_text.h"

namespace sorvane::sync {
namespace {

// The notice Winsock posts for FD_READ; Continue also posts it with PostMessageW to keep a batch
// going.
constexpr UINT kSocketMessage = WM_APP + 75;
constexpr const wchar_t* kWindowClass = L"SorvaneSyncSocket";
constexpr UINT_PTR kResumeTimer = 1;

// Seconds from the performance counter. The frequency is read only on the first call and kept in
// the static.
double Seconds() {
    static const double perSecond = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / perSecond;
}

// The static's initialiser runs only on the first call, so later calls return that first atom
// whatever proc they pass. A failed registration (atom 0) is not retried.
ATOM RegisterWindowClass(WNDPROC proc) {
    static const ATOM atom = [proc] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kWindowClass;
        return RegisterClassW(&wc);
    }();
    return atom;
}

// Dotted text for the receiver; it stays empty if InetNtopW fails, because the buffer starts
// zeroed.
std::wstring AddressText(const in_addr& a) {
    wchar_t text[INET_ADDRSTRLEN] = {};
    InetNtopW(AF_INET, &a, text, INET_ADDRSTRLEN);
    return text;
}

}  // namespace

SyncSocket::SyncSocket(double batchMs) : batchMs_(batchMs) {
    WSADATA data;
    // Winsock must start before any socket call. When it fails, Open refuses and the destructor
    // skips WSACleanup.
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

SyncSocket::~SyncSocket() {
    // The socket closes before the window it notifies is destroyed, and WSACleanup comes last,
    // after every other Winsock call.
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    if (window_) DestroyWindow(window_);
    if (started_) WSACleanup();
}

bool SyncSocket::Open() {
    if (socket_ != INVALID_SOCKET) return true;
    if (!started_) return false;
    socket_ = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, 0);
    if (socket_ == INVALID_SOCKET) return false;
    BOOL on = TRUE;
    setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
    RegisterWindowClass(&SyncSocket::WindowProc);
    // `this` is the creation parameter; WindowProc stores it at WM_NCCREATE so that later messages
    // find the object.
    window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), this);
    // WSAAsyncSelect also makes the socket non-blocking, which is what lets Drain's recvfrom fail
    // at once when nothing is waiting.
    if (window_) WSAAsyncSelect(socket_, window_, kSocketMessage, FD_READ);
    return true;
}

bool SyncSocket::Bind(std::uint16_t port) {
    if (bound_) return true;
    if (!Open()) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Every local address on `port`. Port 0 lets the system pick, and LocalPort then reports that
    // choice.
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    bound_ = bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    return bound_;
}

bool SyncSocket::Send(const std::wstring& host, std::uint16_t port, const std::wstring& text) {
    const std::optional<std::uint32_t> address = ParseIPv4(host);
    const std::optional<std::string> bytes = EncodeWire(text);
    // Host and text are checked before Open, so a bad address or unencodable text creates no
    // socket.
    if (!address || !bytes || !Open()) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(*address);
    to.sin_port = htons(port);
    // A short send counts as a failure.
    return sendto(socket_, bytes->data(), static_cast<int>(bytes->size()), 0, reinterpret_cast<const sockaddr*>(&to),
                  sizeof to) == static_cast<int>(bytes->size());
}

std::uint16_t SyncSocket::LocalPort() const {
    if (!bound_) return 0;
    sockaddr_in local{};
    int size = sizeof local;
    if (getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    return ntohs(local.sin_port);
}

LRESULT CALLBACK SyncSocket::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    } else if (msg == kSocketMessage || (msg == WM_TIMER && wp == kResumeTimer)) {
        if (auto* self = reinterpret_cast<SyncSocket*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
            if (msg == WM_TIMER) {
                // The resume timer is used once: it is killed at its first tick, clears waiting_
                // and drains at once.
                KillTimer(hwnd, kResumeTimer);
                self->waiting_ = false;
            }
            // A notice while stepped back waits for the timer.
            if (self->waiting_) return 0;
            // Exceptions from the receiver are swallowed so that none escapes the window procedure
            // into the message loop.
            try {
                self->Drain();
            } catch (...) {
            }
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void SyncSocket::Drain() {
    // A handler that lets messages run must not start a second drain.
    if (draining_ || socket_ == INVALID_SOCKET) return;
    draining_ = true;
    // Reset clears draining_ on every way out, including the early return on an error.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{draining_};
    // One byte more than the largest datagram taken, to tell an oversized one.
    std::vector<char> buffer(kMaxDatagramBytes + 1);
    // The deadline is fixed before the loop. With batchMs 4 it is 0.004 s ahead; the first pass
    // skips the check, so a batch reads at least one datagram even when batchMs is 0.
    const double end = Seconds() + batchMs_ / 1000.0;
    for (bool first = true;; first = false) {
        if (!first && Seconds() >= end) break;
        sockaddr_in from{};
        int fromSize = sizeof from;
        const int n = recvfrom(socket_, buffer.data(), static_cast<int>(buffer.size()), 0,
                               reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n == SOCKET_ERROR) {
            // WSAEMSGSIZE: larger than the buffer, dropped; a port-unreachable
            // report of an earlier send (WSAECONNRESET) is no datagram. Any
            // other error (nothing waiting) ends the batch: the next datagram
            // brings a notice.
            const int error = WSAGetLastError();
            if (error == WSAEMSGSIZE || error == WSAECONNRESET) continue;
            return;
        }
        const std::optional<std::wstring> text = DecodeWire(std::string_view(buffer.data(), static_cast<size_t>(n)));
        // Bytes that are not valid code page text are skipped, and so is every datagram while no
        // receiver is set.
        if (!text || !receiver_) continue;
        receiver_(AddressText(from.sin_addr), ntohs(from.sin_port), *text);
    }
    // Reached only when the time ran out. A batch that emptied the socket returned above, so no
    // notice is posted for nothing.
    Continue();
}

// The batch's time is up and more may wait.
void SyncSocket::Continue() {
    // Input, timer ticks and painting come after posted messages: while
    // they wait, step back until they ran.
    if (GetQueueStatus(QS_INPUT | QS_TIMER | QS_PAINT) & 0xFFFF0000u) {
        // If SetTimer fails, the code falls through to posting at once so the batch still goes on.
        if (SetTimer(window_, kResumeTimer, USER_TIMER_MINIMUM, nullptr)) {
            waiting_ = true;
            return;
        }
    }
    // The posted notice carries the same socket and FD_READ that a Winsock notice would.
    PostMessageW(window_, kSocketMessage, reinterpret_cast<WPARAM>(socket_), FD_READ);
}

}  // namespace sorvane::sync
