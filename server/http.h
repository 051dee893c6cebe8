// What the server's HTTP (http.cpp) shares with its start (main.cpp) and
// the teacher's long poll (teacher.cpp).
#pragma once

#include <cstdint>
#include <string>

struct MHD_Connection;
struct reply;

// Listens on bind (every address when empty) at port, with HTTPS when the
// PEM texts cert and key are given; bound is the port taken. Empty, or why
// it cannot.
std::string startserver(const std::string& bind, int32_t port, const std::string& cert, const std::string& key,
                        uint16_t& bound);
// Stops taking connections, answers the long polls and ends once the
// requests being handled are answered.
void stopserver();

// The site's file of a path of the address: its descriptor, with its type,
// or -1 with the status to answer (404, 400 for a path that leaves the
// site).
int opensite(const std::string& url, std::string& type, unsigned& status);

// The teacher's events after number `after` as the answer; false when
// there are none yet.
bool eventsafter(int64_t after, reply& r);
// Holds the request until the next event (suspended), or until a while has
// passed.
void waitforevent(MHD_Connection* c);
// Lets every held request go, to be answered (at the end, and by the clock).
void releasewaiting(bool all = true);
