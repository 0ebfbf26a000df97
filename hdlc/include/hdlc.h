/* The link library: HDLC-framed request/response exchanges with the stand's
 * controllers over serial ports. Every argument and result is a 32-bit
 * integer or a pointer; booleans are 1/0. Calls must not overlap in time. */
#ifndef HDLC_H
#define HDLC_H

#include <stdint.h>

#if defined(HDLC_BUILDING)
#define HDLC_API __attribute__((visibility("default")))
#else
#define HDLC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of _hdlcSendDataDll. */
enum {
    HDLC_DATA = 1,        /* response with data */
    HDLC_OK = 0,          /* response without data, or none expected */
    HDLC_MOREDATARX = 2,  /* 40000 bytes received without a closing flag */
    HDLC_ERR = -1,        /* response for another address or command */
    HDLC_TIMEOUT = -2,
    HDLC_ERRORCRC = -3,
    HDLC_ERRFRAME = -4,   /* named for callers, never produced */
    HDLC_MOREDATATX = -5, /* request data longer than 9990 bytes */
    HDLC_PORTNOOPEN = -6  /* invalid or closed port */
};

/* Opens COM port `port` (1..239) at `speed` baud, 8N1; an open port only
 * changes its speed. */
HDLC_API int32_t hdlcInitComPort(int32_t port, int32_t speed);
/* Response time-out (ms, per byte), attempts, pause before a retry (ms) and
 * reply mode 0/1/2; a negative argument keeps its setting. */
HDLC_API int32_t hdlcSetup(int32_t timeout, int32_t attempts, int32_t pause, int32_t mode);
HDLC_API int32_t hdlcSetSpeed(int32_t port, int32_t speed);
/* One exchange. The response data stay in the library's receive buffer
 * (*reply) until the next call; meaningful only when the result is HDLC_DATA. */
HDLC_API int32_t _hdlcSendDataDll(int32_t port, int32_t address, int32_t command, const uint8_t* data,
                                  int32_t length, uint8_t** reply, int32_t* replyLength);
HDLC_API int32_t hdlcCloseComPort(int32_t port);
/* The device scan window; the index of the chosen device, or -1. */
HDLC_API int32_t hdlcScanOne(int32_t* port, int32_t* address, int32_t* speed);
HDLC_API int32_t hdlcVersion(void);
/* Raw read of up to `count` bytes; -6 for a closed port, else the count read
 * (-1 on a read error), also stored through `got`. */
HDLC_API int32_t _hdlcInPortDll(int32_t port, uint8_t* buffer, int32_t count, int32_t* got);
/* Raw write without framing; -6 for a closed port, else the count written (-1 on error). */
HDLC_API int32_t _hdlcOutPortDll(int32_t port, const uint8_t* data, int32_t count);

#ifdef __cplusplus
}
#endif

#endif
