// The synchronisation's one UDP socket (Winsock): bound to a local port on
// all addresses, broadcast allowed, used for sending and receiving. Each
// datagram that arrives is handed, on the window thread, to the receiver
// with its source address and port; oversized datagrams and bytes that are
// not code page 936 text are dropped.
//
// Datagrams are taken in batches of a few milliseconds. When a batch ends
// with more waiting and the window has input, a timer tick or painting
// waiting too, the socket steps back until they ran (it goes on at its own
// timer, the lowest of the window's messages); otherwise it goes on at once
// after the messages posted before it.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace sorvane::sync {

class SyncSocket {
public:
    using Receiver = std::function<void(const std::wstring& address, std::uint16_t port, const std::wstring& text)>;

    // `batchMs`: how long one batch may take (at least one datagram each).
    explicit SyncSocket(double batchMs = 4);
    ~SyncSocket();
    SyncSocket(const SyncSocket&) = delete;
    SyncSocket& operator=(const SyncSocket&) = delete;

    // Binds the socket once; false when the port is taken (or Winsock is
    // missing). Without a bind, sends go out from a port the system picks.
    bool Bind(std::uint16_t port);
    bool Bound() const { return bound_; }
    // The local port bound (the one the system chose for port 0); 0 unbound.
    std::uint16_t LocalPort() const;
    void SetReceiver(Receiver receiver) { receiver_ = std::move(receiver); }

    // Sends `text` as one datagram to a dotted IPv4 address (or
    // "255.255.255.255"). False when it could not go out: the address is no
    // address, the text does not fit the code page or the size, the network
    // refused it.
    bool Send(const std::wstring& host, std::uint16_t port, const std::wstring& text);

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    bool Open();
    void Drain();
    void Continue();

    double batchMs_;
    bool waiting_ = false;  // stepped back until the resume timer
    bool started_ = false;  // WSAStartup succeeded
    SOCKET socket_ = INVALID_SOCKET;
    HWND window_ = nullptr;
    bool bound_ = false;
    bool draining_ = false;
    Receiver receiver_;
};

}  // namespace sorvane::sync
