"""The Celery application shared by the workers and submit: one Redis server is broker
and result store; tasks and results travel as JSON and nothing else is accepted (a
pickle message could make a worker run any code); a task is acknowledged after its file
ended, so that a task of a lost worker runs again elsewhere."""

from celery import Celery

from . import keys
from .broker import CONNECT_TIMEOUT, SOCKET_TIMEOUT

# A worker that has not been heard of for this long has lost its tasks to the others.
DEFAULT_LOST_AFTER = 60.0


def make_app(broker, lost_after=DEFAULT_LOST_AFTER):
    app = Celery('quillon_farm', broker=broker.url, backend=broker.url, set_as_current=False)
    app.conf.update(
        task_serializer='json',
        result_serializer='json',
        event_serializer='json',
        accept_content=['json'],
        result_accept_content=['json'],
        broker_use_ssl=broker.tls,
        redis_backend_use_ssl=broker.tls,
        broker_transport_options={
            'visibility_timeout': lost_after,
            'socket_connect_timeout': CONNECT_TIMEOUT,
            # A frozen connection is an error after this long, then a reconnection.
            'socket_timeout': SOCKET_TIMEOUT,
            'socket_keepalive': True,
        },
        redis_socket_connect_timeout=CONNECT_TIMEOUT,
        redis_socket_timeout=SOCKET_TIMEOUT,
        redis_socket_keepalive=True,
        broker_connection_retry_on_startup=False,
        worker_send_task_events=True,
        task_send_sent_event=True,
        task_default_queue=keys.QUEUE,
        task_acks_late=True,
        task_reject_on_worker_lost=True,
        task_track_started=True,
        worker_prefetch_multiplier=1,
        worker_disable_rate_limits=True,
        result_expires=keys.RECORD_SECONDS,
    )
    return app
