"""quillon-farm: a batch of conversions spread over many machines.

Each file of a batch is one Celery task; a worker runs quillon-cli on it. The broker and
the result store are one Redis server, and every machine sees the media under the same
paths (shared storage).
"""
