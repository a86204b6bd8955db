/* vorlen: data-collection terminals on an RS-485 bus.
 *
 * All functions except RecvStream, RecvHDLC, ClearRecvStr and RecvEdition
 * must be called on the thread that called OpenDevice; calls from another
 * thread are refused. Handles are checked: a closed, ended or foreign handle
 * is refused (null, 0 or VORLEN_BAD_HANDLE), never followed.
 *
 * The one exception: EndVorlenCommand from another thread, given the command
 * or the device handle, stops the command that StartVorlenCommand is waiting
 * for at its next step and returns 1 (0 when nothing runs). A command cut
 * short ends as a time-out (5), or as 10 when it had sent nothing, and a
 * transfer sends no further block. It does not release the command:
 * StartVorlenCommand returns its handle as usual, to be ended on the owner
 * thread.
 *
 * Integers in parameter blocks and result records are native 32-bit ints.
 */
#ifndef VORLEN_H
#define VORLEN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VORLEN_BUILDING_LIBRARY)
#define VORLEN_API __attribute__((visibility("default")))
#else
#define VORLEN_API
#endif

/* GetCmdResult */
enum {
    VORLEN_SENT = 0,           /* sent; the command expects no reply */
    VORLEN_LINK_FAULT = 1,     /* port closed, write failed or the line went away */
    VORLEN_WRONG_ADDRESS = 2,  /* a frame for another host came instead of the reply */
    VORLEN_BAD_CHECK = 4,      /* a reply with a wrong check byte came */
    VORLEN_TIMEOUT = 5,
    VORLEN_OK = 8,             /* terminal status OK, or transfer finished */
    VORLEN_NEXT_FAILED = 9,    /* the next block of a transfer could not be built */
    VORLEN_NOT_SENT = 10,
    VORLEN_BAD_REPLY = 12,     /* reply of unexpected length or content */
    VORLEN_RECORDS = 13,       /* decoded data available */
    VORLEN_NO_RECORDS = 14,
    VORLEN_BAD_HANDLE = -1
    /* any other value: the terminal's status byte */
};

/* RecvStream and RecvHDLC write at most this many characters, including
 * the terminating zero: the newest 1024 bytes as "%02x " triplets. */
#define VORLEN_TRACE_BYTES 1024
#define VORLEN_TRACE_TEXT_SIZE (3 * VORLEN_TRACE_BYTES + 1)

/* ---- result records (GetData) ------------------------------------------ */

/* Reply codes 7, 16, 54 with 9-byte records (commands 6, 16, 28, 54). */
typedef struct {
    int32_t card, year, month, day, hour, minute, second, flag_a, flag_b, terminal;
} VorlenPunchRecord; /* 40 bytes */

/* The same replies with 19-byte records. */
typedef struct {
    char code[8]; /* 7 characters, right-aligned, zero-terminated */
    int32_t amount24, amount32, number, value;
    int32_t year, month, day, hour, minute, second, flag_a, flag_b, terminal;
} VorlenAmountRecord; /* 60 bytes */

/* Command 3: int32_t address (4 bytes). Command 4: */
typedef struct {
    int32_t count;
    int32_t address[256];
} VorlenSearchResult; /* 1028 bytes */

/* Command 19 */
typedef struct {
    int32_t number1, number2, values[10], flags[3], bytes[2];
} VorlenProperty; /* 68 bytes */

/* Command 21 */
typedef struct {
    char version[12]; /* "dd.dd.dddd", zero-terminated */
    int32_t serial, speed, flag1, flag2;
    char field1[10], field2[10];
} VorlenSysProperty; /* 48 bytes */

/* Command 22 */
typedef struct {
    int32_t year, month, day, hour, minute, second, weekday, number;
} VorlenStatus; /* 32 bytes */

/* Commands 17 and 23: int32_t[2]; 30: int32_t; 100: int32_t[2] (byte, number). */

/* Commands 96 and 97 (and 102 with sub-type 1). */
typedef struct {
    int32_t subtype; /* 1 */
    int32_t card;
    char code[8];    /* employee code, up to 7 characters of " 0-9A-Z_a-z" */
    int32_t value_a, value_b;
    char digits[4];  /* four ASCII digits */
    char name[8];    /* four double-byte characters (GB2312) */
    int32_t year, month, day;
} VorlenCardRecord; /* 48 bytes */

typedef struct {
    VorlenCardRecord card; /* subtype 2 */
    int32_t number;
} VorlenCardRecord2; /* 52 bytes */

typedef struct {
    int32_t subtype; /* 3 */
    int32_t card;
    char code[8];
    char digits[4];
    char name[8];
    int32_t year, month, day, hour, minute;
} VorlenCardRecord3; /* 48 bytes */

typedef struct {
    int32_t subtype; /* 254 */
    int32_t number;
    char digits[4];
} VorlenCardRecord254; /* 12 bytes */

/* Commands 98, 99, 103 */
typedef struct {
    int32_t subtype, balance, value, year, month, day, counter;
} VorlenMoney; /* 28 bytes */

/* ---- parameter blocks (StartVorlenCommand) ------------------------------
 *  2  int32_t[2]  serial number, new address
 *  6  unsigned char[1]           26, 27, 28, 164 likewise
 * 10  unsigned char[8]           163: unsigned char[4]
 * 16, 54  int32_t[2]  16-bit number, byte
 * 17  int32_t[7]  flag, from year, month, day, to year, month, day
 * 18, 20  int32_t[2]  byte, 32-bit number
 * 24  int32_t[60]  20 x (hour, minute, byte)
 * 25  int32_t[33]  byte, 8 x (from hour, from minute, to hour, to minute)
 *     (24, 25: hours 0-23, minutes 0-59; other values refuse the command)
 * 96, 103  int32_t  sub-type
 * 97, 102  a card record above, by its sub-type
 * 98, 99  int32_t[3]  sub-type (2), card number, byte
 * 101  VorlenKeyText16; 104, 160: VorlenKeyText32
 * 128  int32_t  byte count (at most 1024)
 * 134  char[3][16]  three LCD lines
 * 161, 201  VorlenScrambledKey
 * 162, 192, 197  const char *, the file name
 * 165  VorlenGrade
 * 199  int32_t  serial number
 * 200  unsigned char[62]
 */
typedef struct {
    int32_t value;
    char hex[33]; /* 32 hex digits, zero-terminated */
} VorlenKeyText16;

typedef struct {
    int32_t first, last;
    char hex[65]; /* 64 hex digits, zero-terminated */
} VorlenKeyText32;

typedef struct {
    int32_t value;
    unsigned char key[16];
} VorlenScrambledKey;

typedef struct {
    int32_t flag;
    int32_t count; /* bytes used, at most 1024 */
    unsigned char bytes[1024];
} VorlenGrade;

/* ---- exports --------------------------------------------------------- */

VORLEN_API void* OpenDevice(int own_address, void* parent);
VORLEN_API int CloseDevice(void* device);
VORLEN_API int ConnectPort(void* device, const char* settings);
VORLEN_API int DisConnectPort(void* device);
VORLEN_API int IsConnect(void* device);
VORLEN_API int SetMyAddress(void* device, int address);
VORLEN_API int SetWaitTime(void* device, int milliseconds);
VORLEN_API int SetCommKey(void* device, const char* key);
VORLEN_API int SetInnerCode(void* device, int on);
VORLEN_API int SetInnerCmd(void* device, int on);
VORLEN_API int SetAddLog(void* device, int on);
VORLEN_API void* StartVorlenCommand(void* device, int terminal, int code, void* parameters, int user);
VORLEN_API int GetCmdResult(void* command);
VORLEN_API int GetSizeOfData(void* command);
VORLEN_API int GetData(void* command, void* buffer, int size);
VORLEN_API int EndVorlenCommand(void* command);
VORLEN_API int RecvEdition(char* buffer);
VORLEN_API int SendFrame(void* device, const char* hex);
VORLEN_API int RecvStream(void* device, char* buffer);
VORLEN_API int RecvHDLC(void* device, char* buffer);
VORLEN_API int ClearRecvStr(void* device);

#ifdef __cplusplus
}
#endif

#endif
