"""A lease on a task in Redis: only its holder converts the task's file. The holder
renews it while converting; a holder that could not renew it in time must stop at once,
because the lease may have passed to another worker (its own clock runs from before each
renewal was sent, so it always gives up first).

The lease's token is also its fencing token: the output is put in place only after a
renewal that found the token still there (confirm). A lease the broker forgot (a Redis
restarted without its data) is taken again by its holder at the next renewal, unless
another worker took it first: a broker's restart does not stop a running conversion. A
lease whose time ran out by its holder's own clock is lost for good, even when the key is
gone: its holder was stopped or frozen meanwhile, and another worker may have converted the
file and let the lease go.

The holder's clock counts the time the machine was suspended too (CLOCK_BOOTTIME), as the
broker's own does."""

import time
import uuid

_RENEW = """
local holder = redis.call('get', KEYS[1])
if holder == ARGV[1] then
    return redis.call('pexpire', KEYS[1], ARGV[2])
end
if not holder then
    redis.call('set', KEYS[1], ARGV[1], 'px', ARGV[2])
    return 1
end
return 0
"""

_RELEASE = """
if redis.call('get', KEYS[1]) == ARGV[1] then
    return redis.call('del', KEYS[1])
end
return 0
"""


# A confirmed lease has at least this long left (seconds): enough for a rename.
CONFIRM_MARGIN = 1.0


def clock():
    """Seconds on a clock that runs on while the machine is suspended."""
    return time.clock_gettime(time.CLOCK_BOOTTIME)


class Lease:
    def __init__(self, client, key, seconds, holder):
        self.client = client
        self.key = key
        self.milliseconds = max(1, int(seconds * 1000))
        self.token = f'{holder}:{uuid.uuid4()}'
        self.valid_until = 0.0
        self.renew_script = client.register_script(_RENEW)
        self.release_script = client.register_script(_RELEASE)

    def try_acquire(self):
        sent = clock()
        if self.client.set(self.key, self.token, nx=True, px=self.milliseconds):
            self.valid_until = sent + self.milliseconds / 1000
            return True
        return False

    def renew(self):
        """True when the lease is still ours and was extended; False when it is gone.
        Connection errors pass to the caller, who keeps the lease while valid_until
        lasts. A lease that ran out is not renewed, whatever the broker holds."""
        sent = clock()
        if sent >= self.valid_until:
            self.valid_until = 0.0
            return False
        if self.renew_script(keys=[self.key], args=[self.token, self.milliseconds]):
            self.valid_until = sent + self.milliseconds / 1000
            return True
        self.valid_until = 0.0
        return False

    def confirm(self):
        """Renews the lease and checks it has time left: True when its holder may put the
        output in place now. Connection errors pass to the caller."""
        return self.renew() and clock() < self.valid_until - CONFIRM_MARGIN

    def lasts(self, margin):
        """True while the lease has more than margin seconds left by the holder's clock."""
        return clock() < self.valid_until - margin

    def release(self):
        self.release_script(keys=[self.key], args=[self.token])
        self.valid_until = 0.0
