-- Administrators' data: admin-only tables and views, the sellers' own metrics, notifications.
select pg_temp.login(2);   -- Amina, a seller
do $$
begin
  assert (select count(*) from public.admin_alerts) = 0;
  assert (select count(*) from public.market_reports) = 0;
  assert (select count(*) from public.ai_insights) = 0;
  assert (select count(*) from public.ai_usage) = 0;
  assert (select count(*) from public.analytics_metrics) = 0;
  assert pg_temp.changed('update public.admin_alerts set is_resolved = true') = 0;
  perform pg_temp.fails('select * from public.product_views', '42501');
  -- Her own metrics only, exactly one row when asked by her id.
  assert (select count(*) from public.seller_metrics) = 1;
  assert (select row(listings, total_sales, total_revenue, reviews, followers)::text
            from public.seller_metrics where seller_id = auth.uid()::text) = '(7,2,430000.00,5,3)';
  assert (select count(*) from public.seller_metrics where seller_id = pg_temp.u(3)) = 0;
  -- Notifications: her own; read marks and deletes; none made by users.
  assert (select count(*) from public.notifications where user_id <> auth.uid()::text) = 0;
  assert pg_temp.changed(format('update public.notifications set is_read = true where user_id = %L and is_read = false', auth.uid())) > 0;
  perform pg_temp.fails(format('update public.notifications set title = %L', 'x'), '42501');
  perform pg_temp.fails(format('insert into public.notifications (user_id, title) values (%L, %L)', auth.uid(), 'x'), '42501');
  assert pg_temp.changed('delete from public.notifications') > 0;
  -- Ads: own rows, created with zero counters, paused and resumed.
  assert (select count(*) from public.ads) = 3;
  insert into public.ads (user_id, title, description, image_url, budget, daily_budget, start_date, end_date, status,
                          entity_type, entity_id, impressions, clicks, conversions, spend)
  values (auth.uid()::text, 'New', 'Ad', null, 100.0, 10.0, '2026-01-01T00:00:00.000', '2026-01-08T00:00:00.000',
          'active', null, null, 0, 0, 0, 0.0);
  assert (select start_date::text from public.ads where title = 'New') = '2026-01-01 00:00:00', 'zone-less time kept as sent';
  perform pg_temp.fails(format('insert into public.ads (user_id, title, budget, daily_budget, start_date, end_date, impressions) values (%L, %L, 1, 1, now(), now() + interval %L, 500)',
                               auth.uid(), 'x', '1 day'), '42501');
  update public.ads set status = 'paused', spend = 0, impressions = 1000000 where title = 'New';
  assert (select row(status, impressions)::text from public.ads where title = 'New') = '(paused,0)';
  assert pg_temp.changed(format('update public.ads set status = %L where user_id = %L', 'paused', pg_temp.u(3))) = 0;
end $$;

select pg_temp.login(1);   -- The administrator
do $$
declare a record;
begin
  assert (select count(*) from public.admin_alerts where not is_resolved) = 4;
  assert (select count(*) from public.market_reports) = 2;
  assert (select count(*) from public.ai_insights where kind = 'ceo_daily') = 2;
  assert (select count(*) from public.ai_usage) = 10;
  assert (select count(*) from public.seller_metrics) = 6;
  select * into a from public.analytics_metrics;
  assert a.total_users = 6 and a.total_listings = 14 and a.total_services = 6 and a.total_properties = 7
         and a.total_businesses = 3 and a.total_orders = 1 and a.total_bookings = 8, row_to_json(a)::text;
  assert pg_temp.changed(format('update public.admin_alerts set is_resolved = true where severity = %L', 'critical')) = 1;
  assert (select count(*) from public.reports) = 2, 'reports reach the administrators';
  assert (select count(*) from public.notifications) = 0, 'but not other users'' notifications';
end $$;

rollback;
