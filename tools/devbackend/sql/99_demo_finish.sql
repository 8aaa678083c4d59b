-- Demo data is history, not news.

set client_min_messages = warning;

-- The triggers stamped their notifications with the time of this script; give them the time of the
-- event instead, and mark all but the newest of each user read.
update public.notifications n set created_at = b.created_at
  from public.bookings b where n.type = 'booking' and n.entity_id = b.id and n.created_at = now();
update public.notifications n set created_at = o.created_at
  from public.product_orders o where n.type = 'order' and n.entity_id = o.id and n.created_at = now();
update public.notifications n set created_at = now() - x.k * interval '97 minutes'
  from (select id, row_number() over (partition by user_id order by id) as k
          from public.notifications where created_at = now()) x
 where n.id = x.id;
update public.notifications n set is_read = true
  from (select id, row_number() over (partition by user_id order by created_at desc) as k
          from public.notifications) x
 where n.id = x.id and x.k > 3;

-- Nothing of the demo data is pushed to realtime subscribers.
do $$
begin
  if to_regclass('realtime.changes') is not null then
    execute 'truncate realtime.changes';
  end if;
end $$;
