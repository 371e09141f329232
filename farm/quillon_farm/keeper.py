"""Keeps the tasks a worker holds from being handed out again, and hands out those of lost
workers soon.

With Redis as broker, a delivered task waits unacknowledged in the broker, stamped with
its delivery time; when the stamp is older than the visibility timeout, a worker puts the
task back in the queue (Celery does that every 100 seconds or so). A worker that is alive
renews the stamps of the tasks it holds (running, or fetched and waiting for a pool
process) and, a few times per timeout, puts back the tasks of the others whose stamps ran
out: a worker killed mid-file, or a machine that lost power, gives up its files within
about the timeout and no running file is ever handed out twice while its worker lives.
"""

import logging
import time

from celery import bootsteps

logger = logging.getLogger(__name__)

_ROUNDS_PER_TIMEOUT = 4


class HeldTaskKeeper(bootsteps.StartStopStep):
    requires = {'celery.worker.consumer.tasks:Tasks'}

    def __init__(self, parent, **kwargs):
        super().__init__(parent, **kwargs)
        self.entry = None

    def start(self, consumer):
        channel = consumer.task_consumer.channel
        period = max(0.5, channel.visibility_timeout / _ROUNDS_PER_TIMEOUT)
        # The consumer's timer runs in the worker's event loop, the thread that uses the
        # channel, so the channel's records are read without a race.
        self.entry = consumer.timer.call_repeatedly(period, self.keep, (consumer,), priority=10)

    def stop(self, consumer):
        if self.entry is not None:
            self.entry.cancel()
            self.entry = None

    def keep(self, consumer):
        try:
            channel = consumer.task_consumer.channel
            qos = channel.qos
            # The delivery tags this worker holds unacknowledged.
            held = list(qos._delivered)
            if held:
                now = time.time()
                with channel.conn_or_acquire() as client:
                    # xx: renew stamps only; a task acknowledged meanwhile stays gone.
                    client.zadd(channel.unacked_index_key, {tag: now for tag in held}, xx=True)
            qos.restore_visible(num=None, interval=1)
        except Exception as error:   # the broker may be away for a while; the next round tries again
            logger.warning('cannot renew the held tasks: %s', error)
