-- The demo data gives every screen something to show, for guests and for each kind of account.
select pg_temp.guest();
do $$
begin
  assert (select count(*) from public.categories where is_active) = 12;
  assert (select count(*) from public.products where status = 'approved') >= 10, 'trending and just listed';
  assert (select count(*) from public.products where status = 'approved' and is_sponsored) >= 1;
  assert (select count(*) from public.products where status = 'approved' and location ilike '%Kampala%') >= 5, 'near me';
  assert (select count(*) from public.products p where not exists (select 1 from public.product_images i where i.product_id = p.id)) = 0;
  assert (select count(*) from public.services where status = 'approved') >= 6, 'featured services';
  assert (select count(*) from public.services s where s.status = 'approved' and not exists (select 1 from public.service_packages k where k.service_id = s.id)) = 0;
  assert (select count(*) from public.properties where status = 'approved') >= 5;
  assert (select count(distinct property_type) from public.properties) >= 5, 'every property filter chip finds something';
  assert (select count(*) from public.businesses where opening_hours is not null and logo_url is not null) >= 2;
  assert (select count(*) from public.reviews where entity_type = 'product') >= 2;
  assert (select count(*) from public.product_specs) >= 3;
  assert (select count(*) from public.profiles where verification_level > 0 and trust_badge is not null) >= 2;
end $$;

select pg_temp.login(5);   -- David, the buyer
do $$
begin
  assert (select count(*) from public.favorites) >= 3;
  assert (select count(*) from public.products p join public.user_interest_categories(auth.uid()::text) c
                                                  on c.category_id = p.category_id
           where p.status = 'approved' and p.seller_id <> auth.uid()::text) >= 3, 'recommended row';
  assert (select count(*) from public.conversations) >= 2;
  assert (select count(*) from public.messages where sender_id <> auth.uid()::text and status <> 'read') >= 1;
  assert (select count(*) from public.notifications where not is_read) >= 1;
  assert (select count(*) from public.notifications where type = 'price_drop') >= 1;
  assert (select count(*) from public.bookings where client_id = auth.uid()::text) >= 2;
  assert (select count(*) from public.product_orders where buyer_id = auth.uid()::text) >= 1;
  assert (select count(*) from public.service_bookings where customer_id = auth.uid()::text) >= 1;
end $$;

select pg_temp.login(2);   -- Amina, the seller
do $$
begin
  assert (select count(*) from public.ads) >= 2;
  assert (select count(distinct status) from public.ads) = 3;
  assert (select total_revenue from public.seller_metrics where seller_id = auth.uid()::text) > 0;
  assert (select count(*) from public.products where seller_id = auth.uid()::text and status = 'sold') >= 1;
  assert (select count(*) from public.product_orders where seller_id = auth.uid()::text and status = 'pending') >= 1;
  assert (select count(*) from public.follows where following_id = auth.uid()::text) >= 1;
  assert (select count(*) from public.verification_requests where status = 'approved') = 1;
end $$;

select pg_temp.login(3);   -- Brian, the provider
do $$
begin
  assert (select count(*) from public.bookings where provider_id = auth.uid()::text and status = 'pending') >= 1;
  assert (select count(*) from public.service_bookings where provider_id = auth.uid()::text) >= 1;
end $$;

select pg_temp.login(6);   -- Esther: an application under review
do $$
begin
  assert (select status from public.verification_requests order by created_at desc limit 1) = 'pending';
end $$;

select pg_temp.login(1);   -- The administrator
do $$
begin
  assert (select is_admin from public.profiles where id = auth.uid()::text);
  assert (select count(*) from public.admin_alerts where not is_resolved) >= 3;
  assert (select count(distinct severity) from public.admin_alerts) = 4;
  assert exists (select 1 from public.market_reports);
  assert exists (select 1 from public.ai_insights where kind = 'ceo_daily');
  assert (select count(*) from public.ai_usage) >= 5;
  assert (select total_users from public.analytics_metrics) = 6;
  assert (select count(*) from public.seller_metrics where total_revenue > 0) >= 1;
end $$;

rollback;
