"""The farm's Celery application for Celery's own command, from the broker in
$QUILLON_FARM_BROKER: celery -A quillon_farm inspect ping|active|stats (with the folder
that holds this package on PYTHONPATH)."""

from .broker import BrokerAddress
from .farmapp import make_app

app = make_app(BrokerAddress())
