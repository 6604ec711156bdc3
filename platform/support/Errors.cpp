/*
 * Maps an errno value to the platform's status code with a single switch, keeping no state.
 */
#include <Errors.h>

#include <errno.h>

extern "C" int32_t b_status_from_errno(int err)
{
  switch (err) {
    case 0: return B_OK;
    case ENOMEM: return B_NO_MEMORY;
    case EIO: return B_IO_ERROR;
    case EACCES:
    case EPERM: return B_PERMISSION_DENIED;
    case EINVAL: return B_BAD_VALUE;
    case ETIMEDOUT: return B_TIMED_OUT;
    case EINTR: return B_INTERRUPTED;
    case EAGAIN: return B_WOULD_BLOCK;
    case EBUSY: return B_BUSY;
    case ENOENT: return B_ENTRY_NOT_FOUND;
    case EEXIST: return B_FILE_EXISTS;
    case ENAMETOOLONG: return B_NAME_TOO_LONG;
    case ENOTDIR: return B_NOT_A_DIRECTORY;
    case ENOTEMPTY: return B_DIRECTORY_NOT_EMPTY;
    // Several errno values share a code, such as ENOSPC, EDQUOT and EFBIG for B_DEVICE_FULL, so
    // the errno cannot be had back from the result.
    case ENOSPC:
    case EDQUOT: return B_DEVICE_FULL;
    case EROFS: return B_READ_ONLY_DEVICE;
    case EISDIR: return B_IS_A_DIRECTORY;
    case EMFILE:
    case ENFILE: return B_NO_MORE_FDS;
    case EXDEV: return B_CROSS_DEVICE_LINK;
    case ELOOP: return B_LINK_LIMIT;
    case EPIPE: return B_BUSTED_PIPE;
    case ENOTSUP: return B_UNSUPPORTED;
    case EFBIG: return B_DEVICE_FULL;
    case EBADF: return B_FILE_ERROR;
    // Also taken by ESPIPE and other values without a case.
    default: return B_ERROR;
  }
}
